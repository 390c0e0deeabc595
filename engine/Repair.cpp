// Repair: unpacks the payload archive resource into the decoder folder as one transaction:
// every entry is staged in archive order and reported as it is, then all of them replace
// the old files together (RepairTransaction.h). The first entry that can't be staged ends
// the run, and the folder stays as it was.
#include <cstring>

#include "ArchiveReader.h"
#include "DecoderFiles.h"
#include "FolderRule.h"
#include "Helper.h"
#include "Payload.h"
#include "PrefixCheck.h"
#include "RealFolder.h"
#include "RepairTransaction.h"
#include "RunLock.h"
#include "EntryStager.h"
#include "StagedFlushes.h"

namespace {

// A write that failed where the folder's file system has less room left than the entry
// needs: the data didn't fit. (A failed write leaves nothing of itself behind, so the room
// is what it was before the entry.) Only for a failure that didn't say why itself: with
// entries staged side by side, the room left changes while one is judged.
bool OutOfSpace(const std::string& folder, uint32_t needed) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return false;
    return available.QuadPart < needed || available.QuadPart == 0;
}

bool SaysDiskFull(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

ItemResult ResultOf(int32_t queried, int32_t extracted, DWORD error, const std::string& folder,
                    const ArchiveItem& item) {
    if (queried != ARCHIVE_OK) return ITEM_BAD_ENTRY;
    switch (extracted) {
        case ARCHIVE_OK: {
            // The reader reports a folder entry done even where a file stands in its way.
            const std::string name = item.itemName;
            const bool folderEntry = !name.empty() && name.back() == '/';
            if (folderEntry && FolderRule(folder).Inspect(
                                   folder + "\\" + StoredNameToRelativePath(name)) != ENTRY_FOLDER)
                return ITEM_NOT_WRITTEN;
            return ITEM_DONE;
        }
        case ARCHIVE_ERR_CREATE:
        case ARCHIVE_ERR_WRITE:
            return SaysDiskFull(error) ||
                           OutOfSpace(folder, static_cast<uint32_t>(item.uncompressedSize))
                       ? ITEM_DISK_FULL
                       : ITEM_NOT_WRITTEN;
        case ARCHIVE_ERR_ARGUMENT:
            return ITEM_NOT_WRITTEN;
        default:
            return ITEM_BAD_ENTRY;
    }
}

// A placeholder build keeps a file that isn't one of its placeholders: most likely a real
// decoder, which a placeholder must never replace.
bool KeepsRealFile(const std::string& folder, const std::string& storedName) {
    const std::string path = folder + "\\" + StoredNameToRelativePath(storedName);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return !IsReplaceableByPlaceholder(path);
}

// The folder is there as a real folder, or could be made: nothing stands in its place and
// its parent is a folder. (Whether the parent lets it be made shows when it is made.)
bool CouldBeFolder(std::string folder) {
    if (IsRealFolder(folder)) return true;
    // Something there now that wasn't a folder a moment ago may be the folder another run
    // has just made (this is asked before the run lock is taken): look once more.
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return IsRealFolder(folder);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    size_t split = std::string::npos;
    for (size_t i = 0; i < folder.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(folder[i])) && i + 1 < folder.size())
            ++i;
        else if (folder[i] == '\\' || folder[i] == '/')
            split = i;
    }
    if (split == std::string::npos) return false;
    std::string parent = folder.substr(0, split);
    if (parent.size() == 2 && parent[1] == ':') parent += '\\';  // "C:" is the drive's root
    const DWORD attributes = GetFileAttributesA(parent.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Entries that were staged but never reached their place.
void MarkUndone(RunReport& report) {
    for (ItemOutcome& item : report.items) {
        if (item.result == ITEM_DONE) item.result = ITEM_UNDONE;
    }
}

bool HasFailedItem(const RunReport& report) {
    for (const ItemOutcome& item : report.items) {
        if (item.result != ITEM_DONE && item.result != ITEM_UNDONE && item.result != ITEM_KEPT)
            return true;
    }
    return false;
}

}  // namespace

RunReport CHelper::Repair(std::string folder, ProgressCallback progress) const {
    return RepairWithOutcomes(std::move(folder), [progress](const ItemOutcome& item) {
        progress(item.current, item.total, item.name);
    });
}

RunReport CHelper::RepairWithOutcomes(std::string folder, ItemCallback onItem) const {
    RunReport report = BeginRun(RUN_REPAIR, folder);
    if (report.stop != VERDICT_SUCCEEDED) return report;

    const PayloadBytes payload = FindPayload(resourceModule);
    std::unique_ptr<ArchiveReader> reader =
        payload.data ? OpenArchiveFromMemory(payload.data, payload.size) : nullptr;
    if (!reader) {
        report.stop = VERDICT_NO_PAYLOAD;
        return report;
    }
    if (SetExtractFolder(reader.get(), folder.c_str()) != ARCHIVE_OK) {
        report.stop = VERDICT_FOLDER_UNUSABLE;
        return report;
    }
    ArchiveItem item;
    if (GetArchiveItem(reader.get(), -1, &item) != ARCHIVE_OK || item.index <= 0) {
        report.stop = VERDICT_NO_PAYLOAD;
        return report;
    }
    const int count = item.index;
    // The names first (the central directory only): the folders they need, and the places
    // an interrupted run may have left temporary files in.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        memset(&item, 0, sizeof item);
        GetArchiveItem(reader.get(), i, &item);
        names.push_back(item.itemName);
    }
    report.placeholderPayload = ReadPayloadManifest(payload.data, payload.size).placeholder;

    // A folder that can't be made ends the run before its first item, and before anything.
    if (!CouldBeFolder(folder)) {
        report.folderUsable = false;
        report.stop = VERDICT_FOLDER_UNUSABLE;
        return report;
    }
    RunLock lock;
    if (!TakeRunLock(lock, waitForOtherRun, &report)) return report;
    RecoverInterruptedRepair(folder, names);

    RepairTransaction transaction(folder);
    for (const std::string& name : names) transaction.NoteFoldersFor(name);
    EnsureFolderPath(folder.c_str(), nullptr);
    if (!IsRealFolder(folder)) {
        transaction.Abandon();
        report.folderUsable = false;
        report.stop = VERDICT_FOLDER_UNUSABLE;
        return report;
    }

    report.items.reserve(count);
    bool failed = false;
    // After the transaction, so that its files are closed before it may remove them.
    StagedFlushes flushes;
    EntryStager stager(
        payload.data, payload.size, folder, count,
        [&](const std::string& name) {
            return report.placeholderPayload && KeepsRealFile(folder, name);
        },
        flushes);
    // What was staged ahead of the entry where the run ended goes with the rest.
    auto stopStaging = [&] {
        for (const StagedItem& staged : stager.Stop()) transaction.Add(staged, -1);
    };
    try {
        for (int i = 0; i < count && !failed; ++i) {
            const EntryStager::Result staged = stager.Take(i);
            const std::string name = staged.item.itemName;
            ItemResult result = ITEM_KEPT;
            if (!staged.kept) {
                result =
                    ResultOf(staged.queried, staged.extracted, staged.error, folder, staged.item);
                if (staged.staged.tempPath[0] != '\0') transaction.Add(staged.staged, i);
            }
            failed = result != ITEM_DONE && result != ITEM_KEPT;
            report.items.push_back(ItemOutcome{i + 1, count, name, result});
            onItem(report.items.back());
        }
    } catch (const RunAbandoned&) {
        stopStaging();
        int unused;
        flushes.Finish(&unused);
        transaction.Abandon();
        report.stop = VERDICT_ABANDONED;
        MarkUndone(report);
        return report;
    }
    stopStaging();

    int failedItem = -1;
    int unflushed = -1;
    const bool onDisk = flushes.Finish(&unflushed);
    if (!failed && !onDisk) {
        failed = true;
        report.items[unflushed].result = OutOfSpace(folder, 0) ? ITEM_DISK_FULL : ITEM_NOT_WRITTEN;
    }
    if (failed) {
        transaction.Abandon();
    } else if (!transaction.Commit(&failedItem)) {
        failed = true;
        if (failedItem >= 0) report.items[failedItem].result = ITEM_NOT_WRITTEN;
    }
    if (failed) {
        MarkUndone(report);
        // A commit that failed on its own record, not on an entry, is told as the first entry.
        if (failedItem < 0 && !HasFailedItem(report) && !report.items.empty())
            report.items.front().result = ITEM_NOT_WRITTEN;
    } else {
        report.committed = true;
        // Swapped for a file or a link meanwhile, the folder didn't get the files.
        report.folderUsable = IsRealFolder(folder);
    }
    return report;
}
