#include <cstdio>
#include <cstring>

#include "ArchiveReader.h"
#include "ExtractTarget.h"
#include "FolderRule.h"
#include "ReaderInternal.h"
#include "TempFiles.h"

namespace {

const size_t kMaxPath = ARCHIVE_PATH_SIZE - 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Joins the parts into out; false (and nothing usable in out) when they don't fit.
bool Join(char* out, const char* first, const char* second, const char* third = "") {
    int length = snprintf(out, ARCHIVE_PATH_SIZE, "%s%s%s", first, second, third);
    return length >= 0 && static_cast<size_t>(length) <= kMaxPath;
}

// The first file written into a folder clears it of what an interrupted run left there.
void SweepOnce(ArchiveReader* reader, const FolderRule& rule, const char* folderPath) {
    for (const std::string& swept : reader->sweptFolders) {
        if (swept == folderPath) return;
    }
    RemoveLeftoverTemps(rule, folderPath);
    reader->sweptFolders.push_back(folderPath);
}

// Whether the folder a file goes into (folderPath, ending in a separator) is the extract
// folder or a folder below it, with no link, junction or mount point on the way.
bool IsPlainFolderBelow(const FolderRule& rule, const char* folderPath) {
    if (!rule.Usable()) return false;
    std::string folder = folderPath;
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    return folder == rule.Folder() || rule.Inspect(folder) == ENTRY_FOLDER;
}

// Writes the item's data to a new file beside outputPath, complete and (unless it is handed
// back open in *openFile) on disk, its path in tempPath; the target itself is left as it is.
int32_t WriteItemTemp(ArchiveReader* reader, const ArchiveItem& item, const FolderRule& rule,
                      const char* folderPath, const char* outputPath, char* tempPath,
                      HANDLE* openFile = nullptr) {
    if (!IsPlainFolderBelow(rule, folderPath)) return ARCHIVE_ERR_CREATE;
    DWORD existing = GetFileAttributesA(outputPath);
    if (existing != INVALID_FILE_ATTRIBUTES &&
        (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return ARCHIVE_ERR_CREATE;

    // A read-only file can't be deleted again, so its data is checked before one is made.
    if (item.attributes & FILE_ATTRIBUTE_READONLY) {
        int32_t checked = CopyEntryData(reader, item, reader->cachedFacts, nullptr);
        if (checked != ARCHIVE_OK) return checked;
    }
    HANDLE file = CreateTempBeside(reader->tempCounter, folderPath, item.attributes, tempPath);
    if (file == INVALID_HANDLE_VALUE) return ARCHIVE_ERR_CREATE;
    int32_t result = CopyEntryData(reader, item, reader->cachedFacts, file);
    if (result == ARCHIVE_OK && openFile) {
        *openFile = file;
        return result;
    }
    if (result == ARCHIVE_OK && !FlushFileBuffers(file)) result = ARCHIVE_ERR_WRITE;
    // The failed write's own error (a full disk, say) is what the caller is told, not that of
    // the clean-up after it.
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (result != ARCHIVE_OK) {
        rule.Delete(tempPath);
        SetLastError(writeError);
    }
    return result;
}

}  // namespace

void EnsureFolderPath(const char* root, const char* folder) {
    if (root && GetFileAttributesA(root) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(root, nullptr);
    if (!folder || folder[0] == '\0' || HasParentComponent(folder)) return;
    // Nothing is made in or through a root that is a link, junction or mount point.
    if (root && !FolderRule(root).Usable()) return;

    const char* last = nullptr;
    for (const char* p = folder + 1; *p; ++p) {
        if (IsSeparator(*p)) last = p;
    }
    if (last) {
        size_t length = static_cast<size_t>(last - folder);
        if (length > kMaxPath) return;
        char parent[ARCHIVE_PATH_SIZE];
        memcpy(parent, folder, length);
        parent[length] = '\0';
        EnsureFolderPath(root, parent);
    }
    char joined[ARCHIVE_PATH_SIZE];
    if (!Join(joined, root ? root : "", folder)) return;
    if (GetFileAttributesA(joined) != INVALID_FILE_ATTRIBUTES) return;
    // A folder is made only in one that stands below the root with no link on the way.
    const std::string holder =
        std::string(root ? root : "") + (last ? std::string(folder, last - folder) : std::string());
    if (root && !IsPlainFolderBelow(FolderRule(root), holder.c_str())) return;
    CreateDirectoryA(joined, nullptr);
}

namespace {

// Where item index goes: its folder part (ending in a separator) and its full path below the
// extract folder, the folders on the way made. For a folder entry only the folders are made
// and outputPath is left empty.
int32_t PlaceItem(ArchiveReader* reader, int32_t index, const char* targetName, ArchiveItem* item,
                  char* folderPath, char* outputPath) {
    folderPath[0] = outputPath[0] = '\0';
    if (!reader || !targetName || index < 0 || index >= reader->itemCount)
        return ARCHIVE_ERR_ARGUMENT;
    // GetArchiveItem answers from its cache without moving, so the entry is positioned first.
    int32_t result = PositionOn(reader, index);
    if (result == ARCHIVE_OK) result = GetArchiveItem(reader, index, item);
    if (result != ARCHIVE_OK) return result;

    char relative[ARCHIVE_PATH_SIZE];
    if (!ResolveBelowFolder(reader->extractFolder, targetName, relative, sizeof relative))
        return ARCHIVE_ERR_CREATE;

    if (item->attributes & FILE_ATTRIBUTE_DIRECTORY) {
        EnsureFolderPath(reader->extractFolder, relative);
        return ARCHIVE_OK;
    }

    // Split just after the last separator: the folder part keeps it and may be empty.
    size_t split = 0;
    for (size_t i = 0; relative[i]; ++i) {
        if (IsSeparator(relative[i])) split = i + 1;
    }
    if (relative[split] == '\0') return ARCHIVE_ERR_CREATE;  // no file name
    char folderPart[ARCHIVE_PATH_SIZE];
    memcpy(folderPart, relative, split);
    folderPart[split] = '\0';

    if (!Join(folderPath, reader->extractFolder, folderPart) ||
        !Join(outputPath, reader->extractFolder, relative))
        return ARCHIVE_ERR_CREATE;
    EnsureFolderPath(reader->extractFolder, folderPart);
    return ARCHIVE_OK;
}

}  // namespace

int32_t ExtractArchiveItem(ArchiveReader* reader, int32_t index, const char* targetName) {
    ArchiveItem item;
    char folderPath[ARCHIVE_PATH_SIZE], outputPath[ARCHIVE_PATH_SIZE];
    int32_t result = PlaceItem(reader, index, targetName, &item, folderPath, outputPath);
    if (result != ARCHIVE_OK || outputPath[0] == '\0') return result;
    // The data goes to a new file beside the target, which replaces the target only once it
    // is complete and on disk: on every failure, and after a power cut, the target is the
    // old file or the new one.
    const FolderRule rule(reader->extractFolder);
    if (!IsPlainFolderBelow(rule, folderPath)) return ARCHIVE_ERR_CREATE;
    SweepOnce(reader, rule, folderPath);
    char tempPath[ARCHIVE_PATH_SIZE];
    result = WriteItemTemp(reader, item, rule, folderPath, outputPath, tempPath);
    if (result == ARCHIVE_OK && !MoveFileExA(tempPath, outputPath, MOVEFILE_REPLACE_EXISTING)) {
        rule.Delete(tempPath);
        result = ARCHIVE_ERR_CREATE;
    }
    return result;
}

int32_t StageArchiveItem(ArchiveReader* reader, int32_t index, const char* targetName,
                         StagedItem* staged, bool flush) {
    staged->tempPath[0] = staged->finalPath[0] = '\0';
    staged->file = INVALID_HANDLE_VALUE;
    ArchiveItem item;
    char folderPath[ARCHIVE_PATH_SIZE], outputPath[ARCHIVE_PATH_SIZE];
    int32_t result = PlaceItem(reader, index, targetName, &item, folderPath, outputPath);
    if (result != ARCHIVE_OK || outputPath[0] == '\0') return result;
    const FolderRule rule(reader->extractFolder);
    result = WriteItemTemp(reader, item, rule, folderPath, outputPath, staged->tempPath,
                           flush ? nullptr : &staged->file);
    if (result != ARCHIVE_OK) {
        staged->tempPath[0] = '\0';
        return result;
    }
    memcpy(staged->finalPath, outputPath, sizeof staged->finalPath);
    return ARCHIVE_OK;
}
