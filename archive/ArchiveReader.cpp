#include "ArchiveReader.h"

#include <atomic>
#include <cstring>

#include "ItemRecord.h"
#include "MemorySource.h"
#include "ReaderInternal.h"
#include "Zip64Check.h"

namespace {

const size_t kMaxStoredName = ARCHIVE_PATH_SIZE - 1;

bool EndsInSeparator(const char* text) {
    size_t length = strlen(text);
    return length > 0 && (text[length - 1] == '\\' || text[length - 1] == '/');
}

// Copies folder with a separator appended when it has none; false when that doesn't fit.
bool StoreFolder(const char* folder, char* out) {
    size_t length = strlen(folder);
    bool append = !EndsInSeparator(folder);
    if (length + (append ? 1 : 0) > kMaxStoredName) return false;
    memcpy(out, folder, length);
    if (append) out[length++] = '\\';
    out[length] = '\0';
    return true;
}

// The local header, checked against the central entry by minizip when the entry is opened
// raw, and the place of its extra field. minizip reads that field from its stored offset
// without the correction for bytes in front of the archive (which it applies everywhere
// else), so it is taken here from just before the entry's data, whose position is corrected.
int32_t LocateLocalExtra(ArchiveReader* reader, const unsigned char** extra, size_t* length) {
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(reader->archive, &method, &level, 1) != UNZ_OK)
        return ARCHIVE_ERR_CORRUPT;
    int32_t result = ARCHIVE_OK;
    int declared = unzGetLocalExtrafield(reader->archive, nullptr, 0);
    uint64_t dataStart = unzGetCurrentFileZStreamPos64(reader->archive);
    *extra = nullptr;
    *length = 0;
    if (declared < 0 || dataStart < static_cast<uint64_t>(declared)) {
        result = ARCHIVE_ERR_READ;
    } else if (declared > 0) {
        *extra = BytesAt(reader->source, dataStart - declared, static_cast<uint64_t>(declared));
        *length = static_cast<size_t>(declared);
        if (!*extra) result = ARCHIVE_ERR_READ;
    }
    unzCloseCurrentFile(reader->archive);
    return result;
}

// minizip takes an end record at the very start of the block for none at all, so an archive
// of no entries is recognised here: an end record on disk 0 with no entries and an empty
// central directory, which with its comment is the whole block.
bool IsEmptyArchive(const unsigned char* data, uint32_t size) {
    const size_t kEndRecordSize = 22;
    static const unsigned char kZeros[16] = {};
    if (size < kEndRecordSize || memcmp(data, "PK\x05\x06", 4) != 0 ||
        memcmp(data + 4, kZeros, sizeof kZeros) != 0)
        return false;
    return kEndRecordSize + ReadLe16(data + 20) == size;
}

// The record's sizes are signed 32-bit: a larger declared size is refused, never cut.
bool FitsSizeField(uint64_t value) { return value <= static_cast<uint64_t>(INT32_MAX); }

}  // namespace

ArchiveReader::ArchiveReader() {
    // Readers that extract into one folder at once start their temporary names far apart.
    static std::atomic<uint32_t> readers{0};
    tempCounter = (readers++ & 0x7Fu) << 24;
    memset(&cachedItem, 0, sizeof cachedItem);
    extractFolder[0] = '\0';
    char current[ARCHIVE_PATH_SIZE];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length > 0 && length < sizeof current) StoreFolder(current, extractFolder);
}

ArchiveReader::~ArchiveReader() {
    if (archive) unzClose(archive);
}

void std::default_delete<ArchiveReader>::operator()(ArchiveReader* reader) const { delete reader; }

std::unique_ptr<ArchiveReader> OpenArchiveFromMemory(const void* data, uint32_t size) {
    if (!data) return nullptr;
    std::unique_ptr<ArchiveReader> reader(new ArchiveReader);
    reader->source.data = static_cast<const unsigned char*>(data);
    reader->source.size = size;
    // ZIP64 reads differently on 32-bit and 64-bit builds of minizip, and nothing needs it.
    if (HasZip64Structure(reader->source)) return nullptr;
    zlib_filefunc_def functions;
    FillMemoryFunctions(&reader->source, &functions);
    reader->archive = unzOpen2("memory", &functions);
    if (!reader->archive && !IsEmptyArchive(reader->source.data, size)) return nullptr;
    if (!reader->archive) return reader;

    unz_global_info64 global;
    if (unzGetGlobalInfo64(reader->archive, &global) != UNZ_OK) return nullptr;
    reader->itemCount =
        global.number_entry > INT32_MAX ? INT32_MAX : static_cast<int32_t>(global.number_entry);
    return reader;
}

int32_t SetExtractFolder(ArchiveReader* reader, const char* folder) {
    if (!reader || !folder) return ARCHIVE_ERR_ARGUMENT;
    char stored[ARCHIVE_PATH_SIZE];
    if (!StoreFolder(folder, stored)) return ARCHIVE_ERR_ARGUMENT;
    memcpy(reader->extractFolder, stored, sizeof stored);
    return ARCHIVE_OK;
}

int32_t PositionOn(ArchiveReader* reader, int32_t index) {
    if (reader->currentIndex < 0 || index < reader->currentIndex) {
        if (unzGoToFirstFile(reader->archive) != UNZ_OK) {
            reader->currentIndex = -1;
            return ARCHIVE_ERR_CORRUPT;
        }
        reader->currentIndex = 0;
    }
    while (reader->currentIndex < index) {
        // A central entry that can't be read ends the walk; the next call starts over.
        if (unzGoToNextFile(reader->archive) != UNZ_OK) {
            reader->currentIndex = -1;
            return ARCHIVE_ERR_CORRUPT;
        }
        ++reader->currentIndex;
    }
    return ARCHIVE_OK;
}

int32_t GetArchiveItem(ArchiveReader* reader, int32_t index, ArchiveItem* item) {
    if (!reader || !item || index < -1 || index >= reader->itemCount) return ARCHIVE_ERR_ARGUMENT;
    if (index == -1) {
        memset(item, 0, sizeof *item);
        item->index = reader->itemCount;
        return ARCHIVE_OK;
    }
    if (index == reader->cachedIndex) {
        *item = reader->cachedItem;
        return ARCHIVE_OK;
    }
    int32_t result = PositionOn(reader, index);
    if (result != ARCHIVE_OK) return result;

    unz_file_info64 info;
    char stored[ARCHIVE_PATH_SIZE];
    if (unzGetCurrentFileInfo64(reader->archive, &info, stored, sizeof stored, nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return ARCHIVE_ERR_CORRUPT;
    // A name that doesn't fit is refused rather than cut, which could make it another name.
    if (info.size_filename > kMaxStoredName) return ARCHIVE_ERR_CORRUPT;
    // minizip lets other methods through its header check and then hands out raw bytes.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return ARCHIVE_ERR_CORRUPT;
    if (!FitsSizeField(info.compressed_size) || !FitsSizeField(info.uncompressed_size))
        return ARCHIVE_ERR_CORRUPT;

    const unsigned char* extra = nullptr;
    size_t extraLength = 0;
    result = LocateLocalExtra(reader, &extra, &extraLength);
    if (result != ARCHIVE_OK) return result;

    ArchiveItem filled;
    memset(&filled, 0, sizeof filled);
    filled.index = index;
    SanitiseStoredName(stored, filled.itemName, sizeof filled.itemName);
    filled.attributes =
        MapAttributes(static_cast<uint32_t>(info.version), static_cast<uint32_t>(info.external_fa));
    ItemTimes times = MapTimes(static_cast<uint32_t>(info.dosDate), extra, extraLength);
    filled.accessTime = times.access;
    filled.creationTime = times.creation;
    filled.writeTime = times.write;
    filled.compressedSize = static_cast<int32_t>(info.compressed_size);
    filled.uncompressedSize = static_cast<int32_t>(info.uncompressed_size);

    reader->cachedFacts.flags = static_cast<uint32_t>(info.flag);
    reader->cachedFacts.method = static_cast<uint32_t>(info.compression_method);
    reader->cachedFacts.crc = static_cast<uint32_t>(info.crc);
    reader->cachedFacts.dosDateTime = static_cast<uint32_t>(info.dosDate);
    reader->cachedFacts.uncompressedSize = info.uncompressed_size;
    reader->cachedItem = filled;
    reader->cachedIndex = index;
    *item = filled;
    return ARCHIVE_OK;
}
