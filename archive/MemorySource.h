// The archive's bytes as minizip reads them: a window on the caller's memory block, which
// is neither copied nor owned.
#pragma once

#include <minizip/ioapi.h>

#include <cstdint>

struct MemorySource {
    const unsigned char* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

// The input functions that make minizip read from source (open returns source itself).
void FillMemoryFunctions(MemorySource* source, zlib_filefunc_def* functions);

// The count bytes at offset, in place; null when they don't all lie inside the block.
const unsigned char* BytesAt(const MemorySource& source, uint64_t offset, uint64_t count);

// The archive's fields are little-endian.
inline uint32_t ReadLe16(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline uint32_t ReadLe32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
