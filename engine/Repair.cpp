// Repair: unpacks the payload archive resource into the decoder folder, entry by entry, in
// archive order, reporting every entry and what became of it.
#include <cstring>

#include "ArchiveReader.h"
#include "DecoderFiles.h"
#include "FolderRule.h"
#include "Helper.h"
#include "Payload.h"
#include "PrefixCheck.h"
#include "RealFolder.h"

namespace {

// A write that failed where the folder's file system has less room left than the entry
// needs: the data didn't fit. (A failed write leaves nothing of itself behind, so the room
// is what it was before the entry.)
bool OutOfSpace(const std::string& folder, const ArchiveItem& item) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return false;
    return available.QuadPart < static_cast<uint32_t>(item.uncompressedSize);
}

ItemResult ResultOf(int32_t queried, int32_t extracted, const std::string& folder,
                    const ArchiveItem& item) {
    if (queried != ARCHIVE_OK) return ITEM_BAD_ENTRY;
    switch (extracted) {
        case ARCHIVE_OK: {
            // The reader reports a folder entry done even where a file stands in its way.
            const std::string name = item.itemName;
            const bool folderEntry = !name.empty() && name.back() == '/';
            if (folderEntry && FolderRule(folder).Inspect(folder + "\\" + StoredNameToRelativePath(
                                   name)) != ENTRY_FOLDER)
                return ITEM_NOT_WRITTEN;
            return ITEM_DONE;
        }
        case ARCHIVE_ERR_CREATE:
        case ARCHIVE_ERR_WRITE:
            return OutOfSpace(folder, item) ? ITEM_DISK_FULL : ITEM_NOT_WRITTEN;
        case ARCHIVE_ERR_ARGUMENT:
            return ITEM_NOT_WRITTEN;
        default:
            return ITEM_BAD_ENTRY;
    }
}

}  // namespace

RunReport CHelper::Repair(std::string folder, ProgressCallback progress) const {
    return RepairWithOutcomes(std::move(folder), [progress](const ItemOutcome& item) {
        progress(item.current, item.total, item.name);
    });
}

RunReport CHelper::RepairWithOutcomes(std::string folder, ItemCallback onItem) const {
    RunReport report = BeginRun(RUN_REPAIR, folder);
    if (report.stop != RUN_ALL_ITEMS) return report;

    const PayloadBytes payload = FindPayload(resourceModule);
    std::unique_ptr<ArchiveReader> reader =
        payload.data ? OpenArchiveFromMemory(payload.data, payload.size) : nullptr;
    if (!reader) {
        report.stop = RUN_NO_PAYLOAD;
        return report;
    }
    if (SetExtractFolder(reader.get(), folder.c_str()) != ARCHIVE_OK) {
        report.stop = RUN_FOLDER_UNUSABLE;
        return report;
    }
    ArchiveItem item;
    if (GetArchiveItem(reader.get(), -1, &item) != ARCHIVE_OK || item.index <= 0) {
        report.stop = RUN_NO_PAYLOAD;
        return report;
    }

    const int count = item.index;
    report.items.reserve(count);
    for (int i = 0; i < count; ++i) {
        memset(&item, 0, sizeof item);
        const int32_t queried = GetArchiveItem(reader.get(), i, &item);
        const int32_t extracted = ExtractArchiveItem(reader.get(), i, item.itemName);
        report.items.push_back(ItemOutcome{i + 1, count, std::string(item.itemName),
                                           ResultOf(queried, extracted, folder, item)});
        onItem(report.items.back());
    }
    report.folderUsable = IsRealFolder(folder);
    return report;
}
