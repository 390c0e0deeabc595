// A durable repair beside its floor, in one run:
//
//   repair_bench [ENTRIES [MEGABYTES]]      default 2000 entries, about 200 MB of archive
//
// The repair is the engine's (CHelper::RepairWithOutcomes, no progress pause) with the
// generated archive as its payload, into a fresh decoder folder of a temporary prefix: it
// stages every entry on disk, commits, and puts the folders on disk. The floor writes the
// same bytes, already in memory, into the same files with write and fsync, file by file,
// which is the least a repair that survives a power cut has to do. Each side runs three
// times, alternating, in a fresh process that times its own work (not its start or the
// archive's mapping); reported are the medians and their ratio, and the repair once more with
// fsync made a no-op, to show what the rest of it costs. TMPDIR chooses the file system.
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Detection.h"
#include "Helper.h"
#include "bench_support.h"
#include "resource_module.h"

// This program's fsync stands in for the C library's, so that a run can skip it and show
// what the rest of the repair costs.
bool skipFsync = false;

extern "C" int fsync(int fd) { return skipFsync ? 0 : static_cast<int>(syscall(SYS_fsync, fd)); }

namespace {

using namespace bench;

const int kRuns = 3;

// The login name the platform layer names the user's folder after.
std::string LoginName() {
    const char* user = getenv("USER");
    if (user && *user) return user;
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : "user";
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Child: the engine's repair of the archive into the prefix's decoder folder.
int RepairMode(const char* archive, const char* prefix) {
    setenv("WINEPREFIX", prefix, 1);
    const int fd = open(archive, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 2;
    void* data = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) return 2;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const ResourceEntry entry = {nullptr, 10, 200, 2052, bytes, bytes + st.st_size};
    const ResourceModule module = {&entry, 1};

    const auto start = std::chrono::steady_clock::now();
    const RunReport report =
        CHelper(ModuleFromResources(&module)).RepairWithOutcomes("C:\\out", [](const ItemOutcome&) {
        });
    const double seconds = Since(start);
    if (!report.committed) return 4;
    printf("%.6f\n", seconds);
    return 0;
}

// Child: the same bytes into the same files, each written and put on disk in turn.
int FloorMode(const char* folder, int entries, long megabytes) {
    std::vector<std::vector<unsigned char>> contents(entries);
    for (int i = 0; i < entries; ++i) {
        contents[i].resize(EntrySize(i, entries, megabytes));
        FillContent(contents[i], static_cast<uint32_t>(i));
    }
    const auto start = std::chrono::steady_clock::now();
    if (mkdir(folder, 0777) != 0) return 2;
    for (int i = 0; i < entries; ++i) {
        const std::string path = std::string(folder) + "/" + EntryName(i, entries);
        if (path.back() == '/') {
            if (mkdir(path.c_str(), 0777) != 0) return 3;
            continue;
        }
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return 3;
        const unsigned char* p = contents[i].data();
        for (size_t left = contents[i].size(); left > 0;) {
            const ssize_t n = write(fd, p, left);
            if (n <= 0) return 3;
            p += n;
            left -= static_cast<size_t>(n);
        }
        if (fsync(fd) != 0 || close(fd) != 0) return 3;
    }
    printf("%.6f\n", Since(start));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || (argc == 5 && strcmp(argv[4], "--no-fsync") == 0)) &&
        strcmp(argv[1], "--repair") == 0) {
        skipFsync = argc == 5;
        return RepairMode(argv[2], argv[3]);
    }
    if (argc == 5 && strcmp(argv[1], "--floor") == 0)
        return FloorMode(argv[2], atoi(argv[3]), atol(argv[4]));
    const int entries = argc > 1 ? atoi(argv[1]) : 2000;
    const long megabytes = argc > 2 ? atol(argv[2]) : 200;
    if (entries <= kFolders || megabytes <= 0) {
        fprintf(stderr, "usage: %s [ENTRIES [MEGABYTES]]\n", argv[0]);
        return 2;
    }

    std::string root;
    const std::string archive = GenerateInTempFolder(entries, megabytes, &root);
    if (archive.empty()) return 1;

    const std::string self = argv[0], prefix = root + "/prefix", floor = root + "/floor";
    std::vector<double> repairTimes, floorTimes, unsyncedTimes;
    for (int run = 0; run < kRuns; ++run) {
        // The user's local application data folder too: the run's lock lives there.
        const std::string user = "/drive_c/users/" + LoginName();
        for (const std::string& folder :
             {std::string(), std::string("/drive_c"), std::string("/drive_c/users"), user,
              user + "/AppData", user + "/AppData/Local"})
            mkdir((prefix + folder).c_str(), 0755);
        // Each side starts with nothing left to write back from the one before.
        sync();
        const Sample repair = Run({self, "--repair", archive, prefix});
        sync();
        const Sample floorRun =
            Run({self, "--floor", floor, std::to_string(entries), std::to_string(megabytes)});
        RemoveTree(prefix + "/drive_c/out");
        sync();
        const Sample unsynced = Run({self, "--repair", archive, prefix, "--no-fsync"});
        if (repair.status != 0 || floorRun.status != 0 || unsynced.status != 0) {
            fprintf(stderr, "a side failed (repair status %d, floor status %d, %d)\n",
                    repair.status, floorRun.status, unsynced.status);
            RemoveTree(root);
            return 1;
        }
        repairTimes.push_back(atof(repair.output.c_str()));
        floorTimes.push_back(atof(floorRun.output.c_str()));
        unsyncedTimes.push_back(atof(unsynced.output.c_str()));
        RemoveTree(prefix);
        RemoveTree(floor);
    }
    const double repairTime = Median(repairTimes), floorTime = Median(floorTimes);
    printf("repair: %.3f s   floor (the same bytes written and fsynced file by file): %.3f s\n",
           repairTime, floorTime);
    printf("time ratio repair/floor: %.2f   (repair without fsync: %.3f s)\n",
           repairTime / floorTime, Median(unsyncedTimes));
    RemoveTree(root);
    return 0;
}
