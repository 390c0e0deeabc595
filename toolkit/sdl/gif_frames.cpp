/*
 * Walks a GIF's blocks in file order without decoding any pixels, noting each image's place,
 * timing and disposal as offsets into the caller's data. A graphic control block is held back
 * until the next image, which takes it over. The walk stops at the trailer, an unknown block or a
 * cut, and keeps the frames completed so far.
 */
#include "gif_frames.h"

#include <cstring>

namespace toolkit {
namespace {

// Skips a chain of data sub-blocks; false when it runs past the end.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t* pos) {
    // A chain is a length byte and that many bytes, repeated until a length of 0. A length
    // reaching past the end leaves *pos beyond size, which ends the loop.
    while (*pos < size) {
        size_t length = data[*pos];
        *pos += 1;
        if (length == 0) return true;
        *pos += length;
    }
    return false;
}

size_t ColorTableBytes(unsigned char packed) {
    // The low three bits give the number of colours as a power of two: 0x81 means 4 colours, so 12
    // bytes, and 0x87 means 256, so 768.
    return (packed & 0x80) ? 3u * (1u << ((packed & 0x07) + 1)) : 0;
}

int Word(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

bool ReadGifBlocks(const unsigned char* data, size_t size, GifBlocks* gif) {
    *gif = GifBlocks();
    if (!data || size < 13 ||
        (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return false;
    gif->width = Word(data + 6);
    gif->height = Word(data + 8);
    size_t pos = 13 + ColorTableBytes(data[10]);
    gif->headerSize = pos;
    if (pos > size) return true;
    GifFrameBlocks next;  // what a graphic control block says about the image after it
    while (pos < size) {
        const size_t start = pos;
        const unsigned char block = data[pos++];
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {       // extension
            if (pos >= size) break;
            const unsigned char label = data[pos++];
            // pos stays on the length byte here, so that SkipSubBlocks can walk this block like
            // any other extension.
            if (label == 0xF9 && pos + 5 <= size && data[pos] == 4) {
                next.disposal = (data[pos + 1] >> 2) & 0x07;
                const int delay = Word(data + pos + 2);
                next.delayMs = delay == 0 ? 100 : delay * 10;
                next.control = start;
            }
            if (!SkipSubBlocks(data, size, &pos)) break;
            // start is at least 13, so it can equal next.control only when this very block set it.
            if (next.control == start) next.controlSize = pos - start;
        } else if (block == 0x2C) {  // image
            if (pos + 9 > size) break;
            GifFrameBlocks frame = next;
            next = GifFrameBlocks();
            frame.left = Word(data + pos);
            frame.top = Word(data + pos + 2);
            frame.width = Word(data + pos + 4);
            frame.height = Word(data + pos + 6);
            pos += 9 + ColorTableBytes(data[pos + 8]);
            pos += 1;  // LZW minimum code size
            // A frame is added only once its data is known to end inside the file, so its offsets
            // can be copied from without further checks.
            if (pos > size || !SkipSubBlocks(data, size, &pos)) break;
            frame.image = start;
            frame.imageEnd = pos;
            gif->frames.push_back(frame);
        } else {
            break;
        }
    }
    return true;
}

std::vector<int> ReadGifFrameDelays(const unsigned char* data, size_t size) {
    GifBlocks gif;
    if (!ReadGifBlocks(data, size, &gif)) return {};
    std::vector<int> delays;
    for (const GifFrameBlocks& frame : gif.frames) delays.push_back(frame.delayMs);
    // A file cut after its last image still plays what it has.
    return delays;
}

}  // namespace toolkit
