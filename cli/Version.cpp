// The version information block starts with WORD length, WORD value length, WORD type and
// the key "VS_VERSION_INFO" in UTF-16; its value, the fixed file information, follows on
// the next 32-bit boundary.
#include "Version.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedInfoSize = 52;

uint32_t ReadWord(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t ReadDword(const uint8_t* p) { return ReadWord(p) | (ReadWord(p + 2) << 16); }

}  // namespace

std::string ProgramVersion(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    const size_t size = found ? SizeofResource(module, found) : 0;
    if (!data || size < 6) return "";

    const size_t length = ReadWord(data) < size ? ReadWord(data) : size;
    const size_t valueLength = ReadWord(data + 2);
    size_t offset = 6;
    while (offset + 2 <= length && ReadWord(data + offset) != 0) offset += 2;  // the key
    offset = (offset + 2 + 3) & ~size_t(3);
    if (valueLength < kFixedInfoSize || offset + kFixedInfoSize > length) return "";
    const uint8_t* fixed = data + offset;
    if (ReadDword(fixed) != kFixedInfoSignature) return "";

    const uint32_t high = ReadDword(fixed + 8), low = ReadDword(fixed + 12);
    // Windows wants four parts; the release is named by three, the fourth shown only when
    // it counts.
    char text[48];
    if ((low & 0xFFFF) != 0)
        snprintf(text, sizeof text, "%u.%u.%u.%u", high >> 16, high & 0xFFFF, low >> 16,
                 low & 0xFFFF);
    else
        snprintf(text, sizeof text, "%u.%u.%u", high >> 16, high & 0xFFFF, low >> 16);
    return text;
}
