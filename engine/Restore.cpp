#include <cstring>

#include "FolderContainment.h"
#include "FolderTree.h"
#include "Helper.h"
#include "shlwapi.h"

void CHelper::Restore(std::string folder, ProgressCallback progress) {
    const std::vector<FolderEntry> list = ListFolderTree(folder);
    const int total = static_cast<int>(list.size());
    int counter = 0;

    // Backwards through the pre-order listing: contents go before their folder.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        char relative[MAX_PATH];
        std::memset(relative, 0, sizeof relative);
        // An item whose path outgrows MAX_PATH is left alone, and its call carries no name.
        if (FitsPathBuffer(entry->path)) {
            // The platform refuses to go through a link on the way, so a folder swapped for a
            // link after the listing can't lead a deletion outside `folder`.
            if (!LiesBelowFolder(folder, entry->path)) {
                // Never deleted, whatever the listing gave: it could read as a path outside.
            } else if (entry->kind == FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryA(entry->path.c_str());
            } else {
                DeleteFileA(entry->path.c_str());
            }
            if (!PathRelativePathToA(relative, folder.c_str(), FILE_ATTRIBUTE_DIRECTORY,
                                     entry->path.c_str(), FILE_ATTRIBUTE_DIRECTORY)) {
                relative[0] = '\0';
            }
        }
        ++counter;
        progress(counter, total, std::string(relative, strnlen(relative, sizeof relative)));
    }
}
