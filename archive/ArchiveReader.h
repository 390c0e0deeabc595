// The in-memory ZIP reader: walks an archive that lies in the caller's memory and writes its
// items below a folder. A thin layer over minizip (structures, entry data) and zlib.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <memory>

#include "windows.h"
#include "MemorySource.h"

enum : int32_t {
    ARCHIVE_OK = 0,
    ARCHIVE_ERR_CREATE = 0x200,       // the output file can't be created (or may not be)
    ARCHIVE_ERR_WRITE = 0x400,        // writing to the output file failed
    ARCHIVE_ERR_CORRUPT = 0x700,      // the item's headers can't be read or contradict each other
    ARCHIVE_ERR_READ = 0x800,         // the item's local extra field can't be read in full
    ARCHIVE_ERR_PASSWORD = 0x1000,    // the encryption check byte doesn't match
    ARCHIVE_ERR_ARGUMENT = 0x10000,   // no reader given, or the index is out of range
    ARCHIVE_ERR_INFLATE = 0x5000000,  // reading, decompressing or checking the data failed
};

const size_t ARCHIVE_PATH_SIZE = MAX_PATH;  // 259 characters plus the terminator
const size_t ARCHIVE_WRITE_BUFFER_SIZE = 16384;

struct ArchiveItem {
    int32_t index;
    char itemName[ARCHIVE_PATH_SIZE];
    uint32_t attributes;
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME writeTime;
    int32_t compressedSize;
    int32_t uncompressedSize;
};

// What extraction needs of an entry beyond its public record; cached with it.
struct ArchiveEntryFacts {
    uint32_t flags = 0;  // general-purpose bits
    uint32_t method = 0;
    uint32_t crc = 0;
    uint32_t dosDateTime = 0;  // date in the high 16 bits, time in the low
    uint64_t uncompressedSize = 0;
};

struct ArchiveReader {
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    MemorySource source;
    unzFile archive = nullptr;
    int32_t itemCount = 0;
    // The archive layer's current entry; -1 when not positioned. A new reader starts at -1
    // even where unzOpen2 has already gone to the first entry, which it does only when it
    // could read it.
    int32_t currentIndex = -1;
    ArchiveItem cachedItem;
    ArchiveEntryFacts cachedFacts;
    int32_t cachedIndex = -1;
    std::unique_ptr<unsigned char[]> writeBuffer;
    char extractFolder[ARCHIVE_PATH_SIZE];
    uint32_t tempCounter = 0;
};

// Opens the archive over [data, data + size) in place; the block must outlive the reader.
// Gives none when the block is not a readable single-disk ZIP archive.
std::unique_ptr<ArchiveReader> OpenArchiveFromMemory(const void* data, uint32_t size);

// Later extractions land below folder; a "\" is appended unless it ends in "\" or "/".
// A folder that would not fit 259 characters is refused and the old one kept.
int32_t SetExtractFolder(ArchiveReader* reader, const char* folder);

// Fills item for index (0-based), or with the number of items in item->index for index -1.
int32_t GetArchiveItem(ArchiveReader* reader, int32_t index, ArchiveItem* item);

// Writes item index to targetName, relative to the extract folder (an absolute targetName
// must lie below it). Nothing is ever created outside the extract folder, and a file whose
// data can't be written in full leaves an existing target as it was.
int32_t ExtractArchiveItem(ArchiveReader* reader, int32_t index, const char* targetName);

// Creates root (when given and missing), then folder below it, outermost level first.
void EnsureFolderPath(const char* root, const char* folder);
