// Extraction speed and peak memory of the archive reader beside Info-ZIP unzip, on the same
// generated archive in one run:
//
//   archive_bench [ENTRIES [MEGABYTES]]      default 2000 entries, about 200 MB of archive
//
// The archive is generated into a temporary folder (removed at the end; TMPDIR chooses the
// file system). Each side runs three times, alternating, in a fresh process: the reader
// extracts every item in order with no progress pause ("archive_bench --extract ARCHIVE
// PREFIX"), unzip runs as "unzip -o -q ARCHIVE -d FOLDER". The reader puts every file on
// disk (fsync) before it replaces the old one, which unzip doesn't; to tell that cost apart
// the reader also runs with fsync made a no-op ("--extract ... --no-fsync"). Reported:
// median wall times and their ratios, and each side's peak resident memory; for the reader
// also the peak above its own start-up and above the archive itself, which it maps and
// reads in place.
#include <fcntl.h>
#include <ftw.h>
#include <minizip/zip.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveReader.h"

// This program's fsync stands in for the C library's, so that one side can skip it.
bool skipFsync = false;

extern "C" int fsync(int fd) { return skipFsync ? 0 : static_cast<int>(syscall(SYS_fsync, fd)); }

namespace {

const int kRuns = 3;
const int kFolders = 20;

long PeakKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Content that deflates to about half its size, like program files do.
void FillContent(std::vector<unsigned char>& data, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < data.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Alternating 512-byte runs of noise and of a repeated pattern.
        data[i] =
            ((i >> 9) & 1) ? static_cast<unsigned char>(x) : static_cast<unsigned char>(i % 61);
    }
}

bool Generate(const std::string& path, int entries, long megabytes) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    int files = entries - kFolders;
    // Deflated to about half: aim the uncompressed total at twice the archive size.
    size_t average = static_cast<size_t>(megabytes) * 2 * 1024 * 1024 / files;
    std::vector<unsigned char> data;
    for (int i = 0; i < entries; ++i) {
        bool folder = i % (entries / kFolders) == 0;
        char name[64];
        int dir = i / (entries / kFolders);
        if (folder)
            snprintf(name, sizeof name, "dir%02d/", dir);
        else
            snprintf(name, sizeof name, "dir%02d/file%04d.bin", dir, i);
        zip_fileinfo info = {};
        info.dosDate = (46u << 25) | (12u << 21) | (1u << 16);
        info.external_fa = folder ? 0x10 : 0x20;
        size_t size = folder ? 0 : average / 2 + (static_cast<size_t>(i) * 7919) % average;
        data.resize(size);
        FillContent(data, static_cast<uint32_t>(i));
        if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                folder ? 0 : Z_DEFLATED, 1) != ZIP_OK ||
            (size &&
             zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(size)) != ZIP_OK) ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            return false;
        }
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

// Child: extract everything with the reader; prints its start-up peak on stdout.
int ExtractMode(const char* archive, const char* prefix) {
    setenv("WINEPREFIX", prefix, 1);
    long startup = PeakKiB();
    int fd = open(archive, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 2;
    void* data = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) return 2;
    auto reader = OpenArchiveFromMemory(data, static_cast<uint32_t>(st.st_size));
    if (!reader || SetExtractFolder(reader.get(), "C:\\out") != ARCHIVE_OK) return 3;
    ArchiveItem item;
    if (GetArchiveItem(reader.get(), -1, &item) != ARCHIVE_OK) return 3;
    int failures = 0;
    for (int i = 0, count = item.index; i < count; ++i) {
        if (GetArchiveItem(reader.get(), i, &item) != ARCHIVE_OK ||
            ExtractArchiveItem(reader.get(), i, item.itemName) != ARCHIVE_OK)
            ++failures;
    }
    printf("%ld\n", startup);
    return failures ? 4 : 0;
}

struct Sample {
    double seconds;
    long peakKiB;
    int status;
    std::string output;
};

Sample Run(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {0, 0, -1, ""};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, usage.ru_maxrss, status, output};
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& path) {
    nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || (argc == 5 && strcmp(argv[4], "--no-fsync") == 0)) &&
        strcmp(argv[1], "--extract") == 0) {
        skipFsync = argc == 5;
        return ExtractMode(argv[2], argv[3]);
    }
    int entries = argc > 1 ? atoi(argv[1]) : 2000;
    long megabytes = argc > 2 ? atol(argv[2]) : 200;
    if (entries <= kFolders || megabytes <= 0) {
        fprintf(stderr, "usage: %s [ENTRIES [MEGABYTES]]\n", argv[0]);
        return 2;
    }

    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonvira-bench-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (!mkdtemp(folder.data())) return 1;
    std::string root = folder.data(), archive = root + "/bench.zip";
    if (!Generate(archive, entries, megabytes)) {
        fprintf(stderr, "cannot generate %s\n", archive.c_str());
        RemoveTree(root);
        return 1;
    }
    struct stat st;
    stat(archive.c_str(), &st);
    long archiveKiB = static_cast<long>(st.st_size / 1024);
    printf("archive: %d entries, %.1f MB\n", entries, st.st_size / 1e6);
    Run({"cat", archive});  // into the page cache for both sides

    std::string self = argv[0];
    std::vector<double> oursTimes, unsyncedTimes, unzipTimes;
    long oursPeak = 0, oursStartup = 0, unzipPeak = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::string prefix = root + "/prefix", unzipped = root + "/unzip";
        mkdir(prefix.c_str(), 0755);
        mkdir((prefix + "/drive_c").c_str(), 0755);
        // Each side starts with nothing left to write back from the one before.
        sync();
        Sample ours = Run({self, "--extract", archive, prefix});
        RemoveTree(prefix + "/drive_c/out");
        sync();
        Sample unsynced = Run({self, "--extract", archive, prefix, "--no-fsync"});
        sync();
        Sample theirs = Run({"unzip", "-o", "-q", archive, "-d", unzipped});
        if (ours.status != 0 || unsynced.status != 0 || theirs.status != 0) {
            fprintf(stderr, "a side failed (reader status %d and %d, unzip status %d)\n",
                    ours.status, unsynced.status, theirs.status);
            RemoveTree(root);
            return 1;
        }
        oursTimes.push_back(ours.seconds);
        unsyncedTimes.push_back(unsynced.seconds);
        unzipTimes.push_back(theirs.seconds);
        oursPeak = std::max(oursPeak, ours.peakKiB);
        oursStartup = std::max(oursStartup, atol(ours.output.c_str()));
        unzipPeak = std::max(unzipPeak, theirs.peakKiB);
        RemoveTree(prefix);
        RemoveTree(unzipped);
    }
    double oursTime = Median(oursTimes), unsyncedTime = Median(unsyncedTimes),
           unzipTime = Median(unzipTimes);
    printf("reader: %.3f s   reader without fsync: %.3f s   unzip -o -q: %.3f s\n", oursTime,
           unsyncedTime, unzipTime);
    printf("time ratio reader/unzip: %.2f   without fsync: %.2f   fsync's cost: %.2fx\n",
           oursTime / unzipTime, unsyncedTime / unzipTime, oursTime / unsyncedTime);
    printf(
        "peak memory: reader %ld KiB (start-up %ld KiB, archive %ld KiB, above both %ld KiB)"
        "   unzip %ld KiB\n",
        oursPeak, oursStartup, archiveKiB, oursPeak - oursStartup - archiveKiB, unzipPeak);
    RemoveTree(root);
    return 0;
}
