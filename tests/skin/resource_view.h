// Reading the executable's own resources back in tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool found() const { return data != nullptr; }
};

// The resource through FindResourceW / LoadResource / LockResource / SizeofResource.
ResourceBytes LoadOwnResource(LPCWSTR type, int number);

// The language the resource list gave a resource, or -1 when it isn't there.
int ResourceLanguage(LPCWSTR type, int number);

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
    return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}
inline uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The fields of a PNG's header chunk; ok is false when the bytes are not a PNG.
struct PngHeader {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};
PngHeader ReadPngHeader(const uint8_t* data, size_t size);
