// Repair: unpacks the payload archive resource into the decoder folder, entry by entry, in
// archive order, reporting every entry whether or not it could be written.
#include <cstring>

#include "ArchiveReader.h"
#include "Helper.h"

namespace {

const WORD kPayloadResourceId = 200;

}  // namespace

void CHelper::Repair(std::string folder, ProgressCallback progress) {
    HRSRC found = FindResourceW(resourceModule, MAKEINTRESOURCEW(kPayloadResourceId), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(resourceModule, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = found ? SizeofResource(resourceModule, found) : 0;
    if (!data || size == 0) return;

    std::unique_ptr<ArchiveReader> reader = OpenArchiveFromMemory(data, size);
    if (!reader) return;
    if (SetExtractFolder(reader.get(), folder.c_str()) != ARCHIVE_OK) return;
    ArchiveItem item;
    if (GetArchiveItem(reader.get(), -1, &item) != ARCHIVE_OK || item.index <= 0) return;

    const int count = item.index;
    for (int i = 0; i < count; ++i) {
        memset(&item, 0, sizeof item);
        GetArchiveItem(reader.get(), i, &item);
        ExtractArchiveItem(reader.get(), i, item.itemName);
        progress(i + 1, count, std::string(item.itemName));
    }
}
