// Splits an .ico file into the resources a program file carries for its icon: one ICON
// resource per image (its bytes as they stand in the file) and the GROUP_ICON directory
// that lists them by resource number.
//
//   sonvira_ico_split <file.ico> <output folder> <group number>
//
// writes icon-1.bin ... icon-N.bin (numbered in the file's order) and group-<number>.bin.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct IcoEntry {
    uint8_t width, height, colorCount;
    uint16_t planes, bitCount;
    uint32_t bytes, offset;
};

uint16_t Word(const std::vector<uint8_t>& d, size_t at) { return d[at] | (d[at + 1] << 8); }

uint32_t Dword(const std::vector<uint8_t>& d, size_t at) {
    return Word(d, at) | (static_cast<uint32_t>(Word(d, at + 2)) << 16);
}

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void PutDword(std::vector<uint8_t>& out, uint32_t v) {
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}

bool Fail(const std::string& message) {
    std::fprintf(stderr, "sonvira_ico_split: %s\n", message.c_str());
    return false;
}

bool ReadEntries(const std::vector<uint8_t>& ico, std::vector<IcoEntry>& entries) {
    if (ico.size() < 6 || Word(ico, 0) != 0 || Word(ico, 2) != 1) return Fail("not an icon file");
    const size_t count = Word(ico, 4);
    if (count == 0 || ico.size() < 6 + 16 * count) return Fail("truncated icon directory");
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + 16 * i;
        IcoEntry e{ico[at],           ico[at + 1],        ico[at + 2],        Word(ico, at + 4),
                   Word(ico, at + 6), Dword(ico, at + 8), Dword(ico, at + 12)};
        if (e.bytes == 0 || e.offset > ico.size() || e.bytes > ico.size() - e.offset)
            return Fail("image " + std::to_string(i + 1) + " lies outside the file");
        entries.push_back(e);
    }
    return true;
}

bool Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out.good() || Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sonvira_ico_split <file.ico> <output folder> <group>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        Fail(std::string("cannot read ") + argv[1]);
        return 1;
    }
    const std::vector<uint8_t> ico{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
    std::vector<IcoEntry> entries;
    if (!ReadEntries(ico, entries)) return 1;

    const std::string folder = argv[2];
    // The group directory: reserved 0, type 1, count, then per image its description and
    // resource number in place of the file offset.
    std::vector<uint8_t> group;
    PutWord(group, 0);
    PutWord(group, 1);
    PutWord(group, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const IcoEntry& e = entries[i];
        const uint16_t id = static_cast<uint16_t>(i + 1);
        if (!Write(folder + "/icon-" + std::to_string(id) + ".bin", &ico[e.offset], e.bytes))
            return 1;
        group.insert(group.end(), {e.width, e.height, e.colorCount, 0});
        PutWord(group, e.planes);
        PutWord(group, e.bitCount);
        PutDword(group, e.bytes);
        PutWord(group, id);
    }
    return Write(folder + "/group-" + argv[3] + ".bin", group.data(), group.size()) ? 0 : 1;
}
