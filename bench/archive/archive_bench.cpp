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
#include "bench_support.h"

// This program's fsync stands in for the C library's, so that one side can skip it.
bool skipFsync = false;

extern "C" int fsync(int fd) { return skipFsync ? 0 : static_cast<int>(syscall(SYS_fsync, fd)); }

namespace {

using namespace bench;

const int kRuns = 3;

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

    std::string root;
    const std::string archive = GenerateInTempFolder(entries, megabytes, &root);
    if (archive.empty()) return 1;
    struct stat st;
    stat(archive.c_str(), &st);
    const long archiveKiB = static_cast<long>(st.st_size / 1024);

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
