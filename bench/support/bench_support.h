// What the archive and repair benchmarks share: the generated archive, a child process
// timed from outside, and tidying up.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Folder entries the generated archive has, one per folder of files.
const int kFolders = 20;

// The stored name of entry i of a generated archive of `entries` entries, and the size and
// bytes of its data (a folder entry has none). Content deflates to about half its size, like
// program files do.
std::string EntryName(int i, int entries);
size_t EntrySize(int i, int entries, long megabytes);
void FillContent(std::vector<unsigned char>& data, uint32_t seed);

// A ZIP archive of `entries` entries (kFolders of them folders), about `megabytes` MB.
bool Generate(const std::string& path, int entries, long megabytes);

struct Sample {
    double seconds;
    long peakKiB;
    int status;
    std::string output;
};
// Runs argv in a child process: its wall time, peak memory, status and standard output.
Sample Run(const std::vector<std::string>& argv);

long PeakKiB();
void RemoveTree(const std::string& path);
double Median(std::vector<double> v);
// A new folder below TMPDIR (or /tmp) in *root holding a generated archive, read once into
// the page cache; the archive's path, or empty (and nothing left) when that failed. Prints
// the archive's size.
std::string GenerateInTempFolder(int entries, long megabytes, std::string* root);

}  // namespace bench
