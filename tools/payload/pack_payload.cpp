// Packs the decoder files into the payload archive, in the order given on the command line:
//
//   sonvira_pack_payload [--comment TEXT] OUTPUT.zip INPUT_FOLDER EPOCH_SECONDS ENTRY...
//
// TEXT becomes the archive's comment (the build marks a payload of placeholders with it).
// An ENTRY ending in "/" becomes an empty folder entry; any other names a file below
// INPUT_FOLDER, stored deflated. Every entry carries the MS-DOS time of EPOCH_SECONDS (its
// UTC fields, so the archive does not depend on the build machine's time zone), an
// Info-ZIP "UT" block with the same time, and MS-DOS attributes (0x10 folder, 0x20 file).
// The output is the same bytes for the same inputs.
#include <minizip/zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const uLong kMadeByMsDos = 0;  // high byte of "version made by": host 0
const uLong kAttrDirectory = 0x10;
const uLong kAttrArchive = 0x20;

uLong DosDateTime(time_t when) {
    struct tm t;
    gmtime_r(&when, &t);
    uLong date = ((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday;
    uLong time = (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2);
    return (date << 16) | time;
}

// The Info-ZIP extended timestamp with the modification time only (flags 1).
std::vector<char> UtBlock(time_t when) {
    uint32_t seconds = static_cast<uint32_t>(when);
    std::vector<char> block = {'U', 'T', 5, 0, 1};
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((seconds >> (8 * i)) & 0xff));
    return block;
}

bool ReadWhole(const std::string& path, std::vector<char>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool AddEntry(zipFile zip, const std::string& folder, const std::string& name, time_t when) {
    bool isFolder = !name.empty() && name.back() == '/';
    std::vector<char> data;
    if (!isFolder && !ReadWhole(folder + "/" + name, data)) {
        fprintf(stderr, "sonvira_pack_payload: cannot read %s/%s\n", folder.c_str(), name.c_str());
        return false;
    }
    zip_fileinfo info;
    memset(&info, 0, sizeof info);
    info.dosDate = DosDateTime(when);
    info.external_fa = isFolder ? kAttrDirectory : kAttrArchive;
    std::vector<char> ut = UtBlock(when);

    int method = isFolder ? 0 : Z_DEFLATED;
    int level = isFolder ? 0 : Z_BEST_COMPRESSION;
    int err = zipOpenNewFileInZip4(zip, name.c_str(), &info, ut.data(), ut.size(), ut.data(),
                                   ut.size(), nullptr, method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByMsDos, 0);
    if (err == ZIP_OK && !data.empty())
        err = zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    if (err == ZIP_OK) err = zipCloseFileInZip(zip);
    if (err != ZIP_OK) {
        fprintf(stderr, "sonvira_pack_payload: cannot add %s (%d)\n", name.c_str(), err);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* comment = nullptr;
    if (argc >= 3 && strcmp(argv[1], "--comment") == 0) {
        comment = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 5) {
        fprintf(stderr,
                "usage: %s [--comment TEXT] OUTPUT.zip INPUT_FOLDER EPOCH_SECONDS ENTRY...\n",
                argv[0]);
        return 2;
    }
    std::string output = argv[1], folder = argv[2];
    time_t when = static_cast<time_t>(strtoll(argv[3], nullptr, 10));

    std::string partial = output + ".part";
    zipFile zip = zipOpen(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        fprintf(stderr, "sonvira_pack_payload: cannot create %s: %s\n", partial.c_str(),
                strerror(errno));
        return 1;
    }
    bool ok = true;
    for (int i = 4; i < argc && ok; ++i) ok = AddEntry(zip, folder, argv[i], when);
    if (zipClose(zip, comment) != ZIP_OK) ok = false;
    if (!ok || rename(partial.c_str(), output.c_str()) != 0) {
        remove(partial.c_str());
        return 1;
    }
    return 0;
}
