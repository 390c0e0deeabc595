/*
 * Builds a reproducible ZIP archive and runs programs as measured child processes. An entry's
 * name, size and bytes depend only on its index and the requested totals, so another process can
 * recreate the same files without opening the archive. GenerateInTempFolder makes the folder, has
 * Generate fill the archive, then reads it once through Run. Its caller removes the folder with
 * RemoveTree after success.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <minizip/zip.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

long PeakKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Content that deflates to about half its size, like program files do.
void FillContent(std::vector<unsigned char>& data, uint32_t seed) {
    // The added 1 keeps seed 0 from starting at zero, a state the xorshift steps below never
    // leave.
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

std::string EntryName(int i, int entries) {
    // Needs entries >= kFolders, or the divisor is zero. With 2000 entries the step is 100: entry
    // 100 is "dir01/" and entry 101 "dir01/file0101.bin", so a folder comes before its files.
    const bool folder = i % (entries / kFolders) == 0;
    const int dir = i / (entries / kFolders);
    char name[64];
    if (folder)
        snprintf(name, sizeof name, "dir%02d/", dir);
    else
        snprintf(name, sizeof name, "dir%02d/file%04d.bin", dir, i);
    return name;
}

size_t EntrySize(int i, int entries, long megabytes) {
    if (i % (entries / kFolders) == 0) return 0;
    // Deflated to about half: aim the uncompressed total at twice the archive size.
    const size_t average = static_cast<size_t>(megabytes) * 2 * 1024 * 1024 / (entries - kFolders);
    // Spreads sizes from half the average to just under one and a half. For 2000 entries and 200
    // MB the average is 211833, so entry 1 gets 105916 + 7919 = 113835 bytes.
    return average / 2 + (static_cast<size_t>(i) * 7919) % average;
}

bool Generate(const std::string& path, int entries, long megabytes) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    std::vector<unsigned char> data;
    for (int i = 0; i < entries; ++i) {
        const std::string name = EntryName(i, entries);
        const bool folder = name.back() == '/';
        zip_fileinfo info = {};
        // A fixed DOS date, 1 December 2026 (years count from 1980), keeps the clock out of the
        // archive.
        info.dosDate = (46u << 25) | (12u << 21) | (1u << 16);
        info.external_fa = folder ? 0x10 : 0x20;
        size_t size = EntrySize(i, entries, megabytes);
        data.resize(size);
        FillContent(data, static_cast<uint32_t>(i));
        if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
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
        // _exit skips the stdio flush, which would send text buffered by the parent into the pipe.
        _exit(127);
    }
    // While the parent holds a write end, the read loop below never sees end of file.
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage;
    // Waiting comes after draining, since a child blocked on a full pipe would never exit. The
    // status is the raw wait value: exit code 127 arrives as 32512.
    wait4(pid, &status, 0, &usage);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, usage.ru_maxrss, status, output};
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& path) {
    // FTW_DEPTH visits contents before their folder, as remove needs it empty; FTW_PHYS keeps
    // links from being followed.
    nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Needs at least one value; an even count gives the upper middle one.
    return v[v.size() / 2];
}

std::string GenerateInTempFolder(int entries, long megabytes, std::string* root) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonvira-bench-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (!mkdtemp(folder.data())) return std::string();
    *root = folder.data();
    const std::string archive = *root + "/bench.zip";
    if (!Generate(archive, entries, megabytes)) {
        fprintf(stderr, "cannot generate %s\n", archive.c_str());
        RemoveTree(*root);
        return std::string();
    }
    struct stat st;
    stat(archive.c_str(), &st);
    printf("archive: %d entries, %.1f MB\n", entries, st.st_size / 1e6);
    Run({"cat", archive});  // into the page cache
    return archive;
}

}  // namespace bench
