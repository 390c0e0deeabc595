// The reader's state and what its own files share; not for callers.
#pragma once

#include <minizip/unzip.h>

#include <memory>
#include <string>
#include <vector>

#include "ArchiveReader.h"
#include "MemorySource.h"

const size_t ARCHIVE_BUFFER_SIZE = 16384;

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
    // None for an archive of no entries, which the archive layer can't open.
    unzFile archive = nullptr;
    int32_t itemCount = 0;
    // The archive layer's current entry; -1 when not positioned. A new reader starts at -1
    // even where unzOpen2 has already gone to the first entry, which it does only when it
    // could read it.
    int32_t currentIndex = -1;
    ArchiveItem cachedItem;
    ArchiveEntryFacts cachedFacts;
    int32_t cachedIndex = -1;
    // The decoded data on its way to the file, and the raw data on its way to inflate.
    std::unique_ptr<unsigned char[]> writeBuffer;
    std::unique_ptr<unsigned char[]> inputBuffer;
    char extractFolder[ARCHIVE_PATH_SIZE];
    uint32_t tempCounter = 0;
    // Folders this reader has written a file into, and so cleared of leftovers.
    std::vector<std::string> sweptFolders;
};

// Moves the archive layer to entry index, forward from the current one when it can.
int32_t PositionOn(ArchiveReader* reader, int32_t index);

// Writes the data of the current entry (described by facts) to file, then sets its times;
// with a null file it only reads and checks the data. Opens and closes the entry itself.
int32_t CopyEntryData(ArchiveReader* reader, const ArchiveItem& item,
                      const ArchiveEntryFacts& facts, HANDLE file);
