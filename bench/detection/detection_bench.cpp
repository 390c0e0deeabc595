// Detection of a complete decoder folder beside its floor, in one run:
//
//   detection_bench [ROUNDS]      default 200
//
// The twelve decoders the executable carries are copied into a temporary Wine prefix
// (removed at the end). Each round times, alternating, one DetectInstallation of the folder
// (every file opened through the Win32 layer, read through, its size and CRC-32 compared
// with the payload's records, which are read once before the rounds) and the floor: the
// same twelve files read with open/read and summed with zlib's crc32. Reported: the medians
// and their ratio, against the 16.7 ms of one frame at 60 Hz. The files stay in the page
// cache, as they do when the window starts right after a repair.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Detection.h"
#include "PayloadEntries.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

uLong FloorCrc(const std::vector<std::string>& files) {
    static std::vector<unsigned char> buffer(64 * 1024);
    uLong sum = 0;
    for (const std::string& file : files) {
        const int fd = open(file.c_str(), O_RDONLY);
        if (fd < 0) return 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
            crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
        close(fd);
        sum += crc;
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    char pattern[] = "/tmp/sonvira-detection-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string prefix = pattern;
    setenv("WINEPREFIX", prefix.c_str(), 1);
    const std::string host = prefix + "/drive_c/users/Public/rurez";
    std::vector<std::string> files;
    uintmax_t bytes = 0;
    for (const char* entry : kPayloadEntries) {
        const std::string name = entry;
        if (name.back() == '/') continue;
        std::filesystem::create_directories(std::filesystem::path(host + "/" + name).parent_path());
        std::filesystem::copy_file(SONVIRA_PAYLOAD_FILES "/" + name, host + "/" + name);
        files.push_back(host + "/" + name);
        bytes += std::filesystem::file_size(host + "/" + name);
    }

    const PayloadManifest payload = ReadPayloadManifest(GetModuleHandleW(nullptr));
    std::vector<double> detection, floor;
    bool complete = true;
    uLong sink = 0;
    for (int i = 0; i < rounds; ++i) {
        Clock::time_point start = Clock::now();
        complete = complete && DetectInstallation("C:\\Users\\Public\\rurez", payload).complete;
        detection.push_back(Millis(Clock::now() - start));
        start = Clock::now();
        sink += FloorCrc(files);
        floor.push_back(Millis(Clock::now() - start));
    }
    nftw(prefix.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    if (!complete) {
        std::fprintf(stderr, "detection did not find the folder complete\n");
        return 1;
    }

    const double d = Median(detection), f = Median(floor);
    std::printf("12 decoders, %.2f MB, %d rounds (checksum %lu)\n", bytes / 1e6, rounds,
                static_cast<unsigned long>(sink % 1000));
    std::printf("detection  %.3f ms (median)\n", d);
    std::printf("floor      %.3f ms (open/read/crc32)\n", f);
    std::printf("ratio      %.2fx the floor; %.1f%% of a 60 Hz frame (16.7 ms)\n", d / f,
                100.0 * d / (1000.0 / 60.0));
    return 0;
}
