// The in-memory ZIP reader: walks an archive that lies in the caller's memory and writes its
// items below a folder. A thin layer over minizip (structures, entry data) and zlib.
#pragma once

#include <cstdint>
#include <memory>

#include "windows.h"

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

// One opened archive. Its state is the reader's own; callers hold it only through the
// pointer OpenArchiveFromMemory gives.
struct ArchiveReader;

// Destroying a reader releases its buffers and the archive layer's state; the caller's
// block is untouched.
namespace std {
template <>
struct default_delete<ArchiveReader> {
    void operator()(ArchiveReader* reader) const;
};
}  // namespace std

// Opens the archive over [data, data + size) in place; the block must outlive the reader.
// Gives none when the block is not a readable single-disk ZIP archive, and for any archive
// with a ZIP64 structure or a marker that asks for one (a ZIP64 end record or locator, a
// ZIP64 extra block in a central or local header, 0xFFFFFFFF or 0xFFFF in a size, offset,
// count or disk field), on every build alike, so nothing of such an archive is extracted.
// An archive of no entries (nothing but its end record) opens, with a count of 0.
std::unique_ptr<ArchiveReader> OpenArchiveFromMemory(const void* data, uint32_t size);

// Later extractions land below folder; a "\" is appended unless it ends in "\" or "/".
// A folder that would not fit 259 characters is refused and the old one kept.
int32_t SetExtractFolder(ArchiveReader* reader, const char* folder);

// Fills item for index (0-based), or with the number of items in item->index for index -1.
// The sizes are the central entry's, never negative: an entry that declares more than
// INT32_MAX bytes gives ARCHIVE_ERR_CORRUPT and no record.
int32_t GetArchiveItem(ArchiveReader* reader, int32_t index, ArchiveItem* item);

// Writes item index to targetName, relative to the extract folder (an absolute targetName
// must lie below it). Nothing is ever created outside the extract folder, and a file whose
// data can't be written in full leaves an existing target as it was; a new file is on disk
// before it replaces the old one. The first file written into a folder first removes the
// temporary files an interrupted extraction left there.
int32_t ExtractArchiveItem(ArchiveReader* reader, int32_t index, const char* targetName);

// A file entry's data, complete and on disk in a temporary file beside its place, waiting to
// be moved there.
struct StagedItem {
    char tempPath[ARCHIVE_PATH_SIZE];   // empty when nothing was staged (a folder entry)
    char finalPath[ARCHIVE_PATH_SIZE];  // the place the entry's name gives it
    // Without a flush: the temporary file, still open, for the caller to put on disk and
    // close; INVALID_HANDLE_VALUE otherwise.
    HANDLE file;
};

// ExtractArchiveItem's first half: the folders on the way are made (for a folder entry that
// is all), and a file's data is written to a new temporary file beside its target and put
// on disk; the target itself isn't touched. On failure nothing staged is left. With
// flush false the file is left open and unflushed in staged->file, so that the caller can
// put it on disk while the next entry is being written. Leftover temporary files are not
// swept: the caller, which knows that no other run is writing, does that
// (RemoveLeftoverTemps).
int32_t StageArchiveItem(ArchiveReader* reader, int32_t index, const char* targetName,
                         StagedItem* staged, bool flush = true);

// Creates root (when given and missing), then folder below it, outermost level first.
void EnsureFolderPath(const char* root, const char* folder);
