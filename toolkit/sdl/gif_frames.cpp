#include "gif_frames.h"

#include <cstring>

namespace toolkit {
namespace {

// Skips a chain of data sub-blocks; false when it runs past the end.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t* pos) {
    while (*pos < size) {
        size_t length = data[*pos];
        *pos += 1;
        if (length == 0) return true;
        *pos += length;
    }
    return false;
}

size_t ColorTableBytes(unsigned char packed) {
    return (packed & 0x80) ? 3u * (1u << ((packed & 0x07) + 1)) : 0;
}

}  // namespace

std::vector<int> ReadGifFrameDelays(const unsigned char* data, size_t size) {
    std::vector<int> delays;
    if (!data || size < 13 ||
        (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return {};
    size_t pos = 13 + ColorTableBytes(data[10]);
    int pendingDelay = 0;
    while (pos < size) {
        const unsigned char block = data[pos++];
        if (block == 0x3B) return delays;  // trailer
        if (block == 0x21) {               // extension
            if (pos >= size) break;
            const unsigned char label = data[pos++];
            if (label == 0xF9 && pos + 5 <= size && data[pos] == 4) {
                pendingDelay = data[pos + 2] | (data[pos + 3] << 8);
            }
            if (!SkipSubBlocks(data, size, &pos)) break;
        } else if (block == 0x2C) {  // image
            if (pos + 9 > size) break;
            pos += 9 + ColorTableBytes(data[pos + 8]);
            pos += 1;  // LZW minimum code size
            if (pos > size || !SkipSubBlocks(data, size, &pos)) break;
            delays.push_back(pendingDelay == 0 ? 100 : pendingDelay * 10);
            pendingDelay = 0;
        } else {
            break;
        }
    }
    // A file cut after its last image still plays what it has.
    return delays;
}

}  // namespace toolkit
