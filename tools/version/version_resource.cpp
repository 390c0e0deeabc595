// Writes a program file's version information resource (a VS_VERSIONINFO block) from the
// text description read by version_text.cpp.
//
//   sonvira_version_resource <description.txt> <output.bin>
//
// Every block is: WORD length, WORD value length, WORD type (1 text, 0 binary), the key in
// UTF-16 with its terminator, padding to 32 bits, the value, then the child blocks, each
// starting on a 32-bit boundary. The length covers the block and its children but not the
// padding after the last child.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "version_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void PutDword(Bytes& out, uint32_t v) {
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}

void PutText(Bytes& out, const std::u16string& text) {
    for (char16_t c : text) PutWord(out, c);
    PutWord(out, 0);
}

void Align(Bytes& out) {
    while (out.size() % 4) out.push_back(0);
}

std::u16string Wide(const std::string& utf8) {
    std::u16string out;
    Utf8ToUtf16(utf8, out);
    return out;
}

Bytes Block(const std::string& key, uint16_t type, const Bytes& value, uint16_t valueLength,
            const std::vector<Bytes>& children) {
    Bytes out;
    PutWord(out, 0);
    PutWord(out, valueLength);
    PutWord(out, type);
    PutText(out, Wide(key));
    Align(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        Align(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    out[0] = out.size() & 0xFF;
    out[1] = (out.size() >> 8) & 0xFF;
    return out;
}

Bytes FixedInfo(const VersionDescription& d) {
    Bytes out;
    PutDword(out, 0xFEEF04BD);  // signature
    PutDword(out, 0x00010000);  // structure version 1.0
    PutDword(out, d.fileVersion[0]);
    PutDword(out, d.fileVersion[1]);
    PutDword(out, d.productVersion[0]);
    PutDword(out, d.productVersion[1]);
    PutDword(out, d.fileFlagsMask);
    PutDword(out, d.fileFlags);
    PutDword(out, d.fileOS);
    PutDword(out, d.fileType);
    PutDword(out, d.fileSubtype);
    PutDword(out, 0);  // no file date
    PutDword(out, 0);
    return out;
}

Bytes VersionInfo(const VersionDescription& d) {
    std::vector<Bytes> tables;
    for (const VersionStringTable& table : d.tables) {
        std::vector<Bytes> strings;
        for (const auto& [key, value] : table.strings) {
            Bytes text;
            const std::u16string wide = Wide(value);
            PutText(text, wide);
            // The value length of a text block counts UTF-16 units, terminator included.
            strings.push_back(Block(key, 1, text, static_cast<uint16_t>(wide.size() + 1), {}));
        }
        tables.push_back(Block(table.name, 1, {}, 0, strings));
    }
    Bytes translation;
    for (uint32_t t : d.translations) PutDword(translation, t);
    const Bytes var =
        Block("Translation", 0, translation, static_cast<uint16_t>(translation.size()), {});
    const Bytes fixed = FixedInfo(d);
    return Block(
        "VS_VERSION_INFO", 0, fixed, static_cast<uint16_t>(fixed.size()),
        {Block("StringFileInfo", 1, {}, 0, tables), Block("VarFileInfo", 1, {}, 0, {var})});
}

bool CheckText(const VersionDescription& d, std::string& error) {
    std::u16string unused;
    for (const VersionStringTable& table : d.tables)
        for (const auto& [key, value] : table.strings)
            if (!Utf8ToUtf16(key, unused) || !Utf8ToUtf16(value, unused)) {
                error = "string " + key + " is not UTF-8";
                return false;
            }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sonvira_version_resource <description.txt> <output.bin>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    VersionDescription description;
    std::string error;
    if (!in.is_open()) error = std::string("cannot read ") + argv[1];
    if (error.empty() && ParseVersionText(text, description, error) &&
        CheckText(description, error)) {
        const Bytes out = VersionInfo(description);
        if (out.size() > 0xFFFF) {
            error = "the version information is too large";
        } else {
            std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(out.data()),
                       static_cast<std::streamsize>(out.size()));
            if (file.good()) return 0;
            error = std::string("cannot write ") + argv[2];
        }
    }
    std::fprintf(stderr, "sonvira_version_resource: %s\n", error.c_str());
    return 1;
}
