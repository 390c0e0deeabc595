#include <cstring>

#include "FolderContainment.h"
#include "FolderRule.h"
#include "FolderTree.h"
#include "Helper.h"
#include "PrefixCheck.h"
#include "RealFolder.h"
#include "RepairTransaction.h"
#include "RunLock.h"
#include "DecoderFiles.h"
#include "shlwapi.h"

RunReport CHelper::Restore(std::string folder, ProgressCallback progress) const {
    return RestoreWithOutcomes(std::move(folder), [progress](const ItemOutcome& item) {
        progress(item.current, item.total, item.name);
    });
}

RunReport CHelper::RestoreWithOutcomes(std::string folder, ItemCallback onItem) const {
    RunReport report = BeginRun(RUN_RESTORE, folder);
    if (report.stop != RUN_ALL_ITEMS) return report;
    const FolderRule rule(folder);
    if (!rule.Usable()) {
        report.stop = RUN_NO_FOLDER;
        return report;
    }
    RunLock lock;
    if (!TakeRunLock(lock, waitForOtherRun, &report)) return report;
    // A repair cut short is put back first, so that what this run lists is one state.
    RecoverInterruptedRepair(folder, PayloadEntryNames());

    const std::vector<FolderEntry> list = ListFolderTree(folder);
    const int total = static_cast<int>(list.size());
    int counter = 0;
    report.items.reserve(list.size());

    // Backwards through the pre-order listing: contents go before their folder.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        char relative[MAX_PATH];
        std::memset(relative, 0, sizeof relative);
        bool deleted = false;
        // An item whose path outgrows MAX_PATH is left alone, and its call carries no name.
        if (FitsPathBuffer(entry->path)) {
            // Never deleted, whatever the listing gave, when its name can't be used as it
            // stands or the path could read as one outside. The folder rule then removes it
            // as itself (a link as the link) and says whether it is gone, so a folder swapped
            // for a link after the listing can't lead a deletion outside `folder`.
            if (entry->addressable && LiesBelowFolder(folder, entry->path))
                deleted = rule.Delete(entry->path);
            if (!PathRelativePathToA(relative, folder.c_str(), FILE_ATTRIBUTE_DIRECTORY,
                                     entry->path.c_str(), FILE_ATTRIBUTE_DIRECTORY)) {
                relative[0] = '\0';
            }
        }
        ++counter;
        report.items.push_back(
            ItemOutcome{counter, total, std::string(relative, strnlen(relative, sizeof relative)),
                        deleted ? ITEM_DONE : ITEM_NOT_DELETED});
        onItem(report.items.back());
    }
    // What stayed, whether this run failed to delete it or it came meanwhile.
    report.leftBehind = static_cast<int>(ListFolderTree(folder).size());
    return report;
}
