// libFuzzer target over the archive reader's four operations: open the input as an archive,
// set the extract folder, query the count and every item, extract each to its own name, and
// revisit items out of order. After each input nothing may exist in drive C: outside the
// extract folder that was not there before.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "ArchiveReader.h"
#include "temp_wine_prefix.h"

namespace {

const int32_t kMaxItems = 64;

void Collect(const std::string& root, const std::string& below, std::set<std::string>& out) {
    std::string path = below.empty() ? root : root + "/" + below;
    if (DIR* dir = opendir(path.c_str())) {
        while (struct dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string child = below.empty() ? name : below + "/" + name;
            if (child == "fuzz") continue;  // the extract folder
            out.insert(child);
            if (e->d_type == DT_DIR) Collect(root, child, out);
        }
        closedir(dir);
    }
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    chmod(path, 0700);
    return remove(path);
}

struct World {
    TempWinePrefix prefix;
    std::set<std::string> before;
    World() { Collect(prefix.DriveC(), "", before); }
};

World* world = nullptr;

// The prefix lives for the whole run and goes when libFuzzer exits.
World& TheWorld() {
    if (!world) {
        world = new World;
        atexit([] { delete world; });
    }
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& theWorld = TheWorld();
    if (size > UINT32_MAX) return 0;
    auto reader = OpenArchiveFromMemory(data, static_cast<uint32_t>(size));
    if (reader) {
        SetExtractFolder(reader.get(), "C:\\fuzz");
        ArchiveItem item;
        int32_t count = 0;
        if (GetArchiveItem(reader.get(), -1, &item) == ARCHIVE_OK) count = item.index;
        if (count > kMaxItems) count = kMaxItems;
        for (int32_t i = 0; i < count; ++i) {
            if (GetArchiveItem(reader.get(), i, &item) == ARCHIVE_OK)
                ExtractArchiveItem(reader.get(), i, item.itemName);
        }
        for (int32_t i = count - 1; i >= 0; i -= 3) GetArchiveItem(reader.get(), i, &item);
        if (count > 0) ExtractArchiveItem(reader.get(), 0, "C:\\fuzz\\again.bin");
    }

    std::set<std::string> after;
    Collect(theWorld.prefix.DriveC(), "", after);
    if (after != theWorld.before) {
        for (const std::string& p : after)
            if (!theWorld.before.count(p)) fprintf(stderr, "written outside: %s\n", p.c_str());
        abort();
    }
    nftw(theWorld.prefix.HostPath("fuzz").c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
