// Restore's speed beside coreutils "rm -rf", on the same generated decoder folder in one run:
//
//   restore_bench [FILES...]      default 1000 10000 200000 files
//
// For each count a temporary Wine prefix is made (and removed at the end) whose decoder
// folder holds FILES small files in 10 folders of 10 subfolders each. Each side runs three times, alternating
// which goes first, on a fresh copy of the tree written and flushed just before: restore as
// the engine runs it (no progress pause; the window's pacing is not the engine's), rm as
// "rm -rf FOLDER". Reported: median wall times and their ratio, and the same for the
// processor time (user and system) each side spent, which the disk's waits, shared with
// other work on the machine, don't blur. TMPDIR=/dev/shm runs it in memory, where the file
// system costs least and the walk's own cost shows most.
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Helper.h"

namespace {

const int kRuns = 3;
const int kFolders = 10;
const int kSubfolders = 10;
// As the window names it: the prefix spells the folder "users".
const char kDecoderFolder[] = "C:\\Users\\Public\\rurez";

// The login name the platform layer names the user's folder after.
std::string LoginName() {
    const char* user = std::getenv("USER");
    if (user && *user) return user;
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : "user";
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

bool MakeTree(const std::string& root, int files) {
    if (mkdir(root.c_str(), 0755) != 0) return false;
    const int perFolder = (files + kFolders * kSubfolders - 1) / (kFolders * kSubfolders);
    int made = 0;
    for (int f = 0; f < kFolders && made < files; ++f) {
        const std::string folder = root + "/Folder" + std::to_string(f);
        if (mkdir(folder.c_str(), 0755) != 0) return false;
        for (int s = 0; s < kSubfolders && made < files; ++s) {
            const std::string sub = folder + "/Codecs" + std::to_string(s);
            if (mkdir(sub.c_str(), 0755) != 0) return false;
            for (int i = 0; i < perFolder && made < files; ++i, ++made) {
                const std::string file = sub + "/codec_" + std::to_string(i) + ".dll";
                int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0) return false;
                bool ok = write(fd, "MZ decoder stand-in for the benchmark\n", 38) == 38;
                close(fd);
                if (!ok) return false;
            }
        }
    }
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        syncfs(fd);  // start both sides with nothing left to write back
        close(fd);
    }
    return true;
}

size_t CountBelow(const std::string& root) {
    static size_t count;
    count = 0;
    nftw(
        root.c_str(),
        [](const char*, const struct stat*, int, struct FTW* ftw) {
            if (ftw->level > 0) ++count;
            return 0;
        },
        64, FTW_PHYS);
    return count;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ProcessorSeconds(const struct rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

double OwnProcessorSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return ProcessorSeconds(usage);
}

struct Timing {
    double wall = -1, processor = -1;
};

Timing TimeRestore(const std::string& hostFolder, int files, bool* ok) {
    Timing timing;
    if (!MakeTree(hostFolder, files)) return timing;
    int calls = 0;
    CHelper engine;
    const double processor = OwnProcessorSeconds();
    auto start = std::chrono::steady_clock::now();
    engine.Restore(kDecoderFolder, [&calls](int, int, std::string) { ++calls; });
    timing.wall = Seconds(start);
    timing.processor = OwnProcessorSeconds() - processor;
    const size_t left = CountBelow(hostFolder);
    if (left != 0 || calls == 0) {
        std::fprintf(stderr, "restore left %zu entries after %d calls\n", left, calls);
        *ok = false;
    }
    rmdir(hostFolder.c_str());
    return timing;
}

Timing TimeRm(const std::string& hostFolder, int files, bool* ok) {
    Timing timing;
    if (!MakeTree(hostFolder, files)) return timing;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execlp("rm", "rm", "-rf", hostFolder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    timing.wall = Seconds(start);
    timing.processor = ProcessorSeconds(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) *ok = false;
    return timing;
}

double Median(const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> values;
    for (const Timing& timing : timings) values.push_back(timing.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs both sides on `files` files below a fresh prefix; false when a run failed.
bool Compare(int files) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonvira-restore-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return false;
    const std::string prefix = buffer.data();
    setenv("WINEPREFIX", prefix.c_str(), 1);
    const std::string users = prefix + "/drive_c/users";
    mkdir((prefix + "/drive_c").c_str(), 0755);
    mkdir(users.c_str(), 0755);
    mkdir((users + "/Public").c_str(), 0755);
    // The user's local application data folder too: the run's lock lives there.
    const std::string user = users + "/" + LoginName();
    for (const std::string& folder : {user, user + "/AppData", user + "/AppData/Local"})
        mkdir(folder.c_str(), 0755);
    const std::string hostFolder = users + "/Public/rurez";
    // A prefix is older than the program that works in it: let its folders settle, as the
    // platform trusts what it remembers only of folders unchanged for a while.
    sleep(2);

    bool ok = true;
    std::vector<Timing> restore, rm;
    for (int run = 0; run < kRuns && ok; ++run) {
        if (run % 2 == 0) {
            restore.push_back(TimeRestore(hostFolder, files, &ok));
            rm.push_back(TimeRm(hostFolder, files, &ok));
        } else {
            rm.push_back(TimeRm(hostFolder, files, &ok));
            restore.push_back(TimeRestore(hostFolder, files, &ok));
        }
        ok = ok && restore.back().wall >= 0 && rm.back().wall >= 0;
        if (ok)
            std::printf(
                "  run %d: restore %.3f s (processor %.3f s), rm -rf %.3f s (processor %.3f s)\n",
                run + 1, restore.back().wall, restore.back().processor, rm.back().wall,
                rm.back().processor);
    }
    nftw(prefix.c_str(), RemoveOne, 64, FTW_DEPTH | FTW_PHYS);
    if (!ok) return false;
    const int entries = files + kFolders * (kSubfolders + 1);
    const double wall = Median(restore, &Timing::wall), rmWall = Median(rm, &Timing::wall);
    const double processor = Median(restore, &Timing::processor);
    const double rmProcessor = Median(rm, &Timing::processor);
    const double perEntry = 1e6 / entries;
    std::printf("%d files (%d entries), medians of %d:\n", files, entries, kRuns);
    std::printf(
        "  wall:      restore %.3f s (%.1f us an entry), rm -rf %.3f s (%.1f us), "
        "restore / rm -rf = %.2f\n",
        wall, wall * perEntry, rmWall, rmWall * perEntry, wall / rmWall);
    std::printf(
        "  processor: restore %.3f s (%.1f us an entry), rm -rf %.3f s (%.1f us), "
        "restore / rm -rf = %.2f\n",
        processor, processor * perEntry, rmProcessor, rmProcessor * perEntry,
        processor / rmProcessor);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000, 200000};
    for (int files : counts) {
        if (files <= 0) {
            std::fprintf(stderr, "usage: restore_bench [FILES...]\n");
            return 2;
        }
    }
    for (int files : counts) {
        if (!Compare(files)) {
            std::fprintf(stderr, "restore_bench: a run failed\n");
            return 1;
        }
    }
    return 0;
}
