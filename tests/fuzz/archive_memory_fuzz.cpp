// libFuzzer target over the reader in memory, with no file written: open the input as an
// archive, query the count and every record, decode every entry's data through the copy loop
// (decrypt, inflate, size and CRC-32 checks), and place each name below a folder; then ask
// for records again out of order, which moves the archive layer back and serves the cache.
// The records must keep what the reader promises; a broken promise aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ArchiveReader.h"
#include "ExtractTarget.h"
#include "ReaderInternal.h"

namespace {

const int32_t kMaxItems = 64;

void Require(bool condition) {
    if (!condition) abort();
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// What a record filled by GetArchiveItem for index must hold.
void CheckRecord(const ArchiveItem& item, int32_t index) {
    Require(item.index == index);
    const char* name = item.itemName;
    Require(memchr(name, '\0', sizeof item.itemName) != nullptr);
    // The clean-up leaves no drive, no leading separator and no enclosed "..".
    Require(!(name[0] != '\0' && name[1] == ':') && !IsSeparator(name[0]));
    for (const char* p = name; *p; ++p) {
        if (IsSeparator(p[0]) && p[1] == '.' && p[2] == '.' && IsSeparator(p[3])) abort();
    }
    const uint32_t known = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;
    Require((item.attributes & ~known) == 0);
    Require(item.compressedSize >= 0 && item.uncompressedSize >= 0);
}

bool IsResultCode(int32_t result) {
    switch (result) {
        case ARCHIVE_OK:
        case ARCHIVE_ERR_CORRUPT:
        case ARCHIVE_ERR_READ:
        case ARCHIVE_ERR_PASSWORD:
        case ARCHIVE_ERR_INFLATE:
            return true;
        default:
            return false;
    }
}

void VisitItem(ArchiveReader* reader, int32_t index) {
    ArchiveItem item, again;
    memset(&item, 0x5a, sizeof item);
    int32_t result = GetArchiveItem(reader, index, &item);
    Require(IsResultCode(result));
    if (result != ARCHIVE_OK) {
        Require(item.index == 0x5a5a5a5a);  // a failure leaves the record alone
        return;
    }
    CheckRecord(item, index);
    Require(GetArchiveItem(reader, index, &again) == ARCHIVE_OK);
    Require(memcmp(&item, &again, sizeof item) == 0);

    char relative[ARCHIVE_PATH_SIZE];
    if (ResolveBelowFolder(reader->extractFolder, item.itemName, relative, sizeof relative))
        Require(!HasParentComponent(relative));
    if (item.attributes & FILE_ATTRIBUTE_DIRECTORY) return;
    // The record came from the cache without moving the archive layer.
    if (PositionOn(reader, index) == ARCHIVE_OK)
        Require(IsResultCode(CopyEntryData(reader, item, reader->cachedFacts, nullptr)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    auto reader = OpenArchiveFromMemory(data, static_cast<uint32_t>(size));
    if (!reader) return 0;
    ArchiveItem count;
    Require(GetArchiveItem(reader.get(), -1, &count) == ARCHIVE_OK && count.index >= 0);
    int32_t items = count.index < kMaxItems ? count.index : kMaxItems;
    for (int32_t i = 0; i < items; ++i) VisitItem(reader.get(), i);
    for (int32_t i = items - 1; i >= 0; i -= 3) VisitItem(reader.get(), i);
    Require(GetArchiveItem(reader.get(), count.index, &count) == ARCHIVE_ERR_ARGUMENT);
    return 0;
}
