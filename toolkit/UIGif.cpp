#include "UIGif.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "UIResources.h"

namespace toolkit {
namespace {

unsigned Word(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The colour table that starts at `pos`, when the packed field says there is one.
bool ReadColorTable(const unsigned char* data, size_t size, size_t* pos, unsigned char packed,
                    std::vector<uint32_t>* table) {
    if (!(packed & 0x80)) return true;
    const size_t entries = size_t{1} << ((packed & 0x07) + 1);
    if (*pos + 3 * entries > size) return false;
    table->resize(entries);
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* rgb = data + *pos + 3 * i;
        (*table)[i] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }
    *pos += 3 * entries;
    return true;
}

// Steps over a chain of data sub-blocks; false when it runs past the end.
bool SkipDataBlocks(const unsigned char* data, size_t size, size_t* pos) {
    while (*pos < size) {
        const size_t length = data[(*pos)++];
        if (length == 0) return true;
        *pos += length;
    }
    return false;
}

}  // namespace

bool ReadGifInfo(const unsigned char* data, size_t size, GifInfo* info) {
    *info = GifInfo();
    if (!data || size < 13 ||
        (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return false;
    info->width = static_cast<int>(Word(data + 6));
    info->height = static_cast<int>(Word(data + 8));
    size_t pos = 13;
    std::vector<uint32_t> global;
    if (!ReadColorTable(data, size, &pos, data[10], &global)) return true;
    info->headerSize = pos;

    GifFrameInfo next;  // what a graphic control block says about the image after it
    while (pos < size) {
        const size_t start = pos;
        const unsigned char block = data[pos++];
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {
            if (pos >= size) break;
            const unsigned char label = data[pos++];
            const bool control = label == 0xF9 && pos + 5 <= size && data[pos] == 4;
            if (control) {
                const unsigned char packed = data[pos + 1];
                next.disposal = (packed >> 2) & 0x07;
                const int delay = static_cast<int>(Word(data + pos + 2));
                next.delayMs = delay == 0 ? 100 : delay * 10;
                next.transparentIndex = (packed & 0x01) ? data[pos + 4] : -1;
            }
            if (!SkipDataBlocks(data, size, &pos)) break;
            if (control) {
                next.control = start;
                next.controlSize = pos - start;
            }
        } else if (block == 0x2C) {
            if (pos + 9 > size) break;
            GifFrameInfo frame = std::move(next);
            next = GifFrameInfo();
            frame.left = static_cast<int>(Word(data + pos));
            frame.top = static_cast<int>(Word(data + pos + 2));
            frame.width = static_cast<int>(Word(data + pos + 4));
            frame.height = static_cast<int>(Word(data + pos + 6));
            const unsigned char packed = data[pos + 8];
            pos += 9;
            if (!ReadColorTable(data, size, &pos, packed, &frame.palette)) break;
            if (frame.palette.empty()) frame.palette = global;
            pos += 1;  // LZW minimum code size
            if (pos > size || !SkipDataBlocks(data, size, &pos)) break;
            frame.image = start;
            frame.imageEnd = pos;
            info->frames.push_back(std::move(frame));
        } else {
            break;
        }
    }
    return true;
}

GifComposer::GifComposer(GifInfo info, GifFrameDecoder decode)
    : info_(std::move(info)), decode_(std::move(decode)) {}

int GifComposer::FrameDelay(int frame) const {
    if (frame < 0 || frame >= FrameCount()) return 100;
    return info_.frames[static_cast<size_t>(frame)].delayMs;
}

void GifComposer::Reset() {
    canvas_.assign(static_cast<size_t>(info_.width) * info_.height, 0);
    saved_.clear();
    shown_ = -1;
}

// Clears or restores the part of the screen the frame shown last covered, as it asks.
void GifComposer::Dispose(const GifFrameInfo& frame) {
    if (frame.disposal == 3 && saved_.size() == canvas_.size()) {
        canvas_ = saved_;
        return;
    }
    if (frame.disposal != 2) return;
    const int x0 = std::max(frame.left, 0), x1 = std::min(frame.left + frame.width, info_.width);
    const int y0 = std::max(frame.top, 0), y1 = std::min(frame.top + frame.height, info_.height);
    for (int y = y0; y < y1; ++y)
        std::fill(canvas_.begin() + y * info_.width + x0, canvas_.begin() + y * info_.width + x1,
                  0u);
}

void GifComposer::Draw(int index) {
    const GifFrameInfo& frame = info_.frames[static_cast<size_t>(index)];
    if (frame.disposal == 3) saved_ = canvas_;
    indices_.clear();
    // A frame that can't be decoded leaves the screen as it was.
    if (!decode_ || !decode_(index, &indices_)) return;
    if (indices_.size() < static_cast<size_t>(frame.width) * frame.height) return;
    const int palette = static_cast<int>(frame.palette.size());
    for (int y = 0; y < frame.height; ++y) {
        const int sy = frame.top + y;
        if (sy < 0 || sy >= info_.height) continue;
        const uint8_t* row = indices_.data() + static_cast<size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x) {
            const int sx = frame.left + x;
            const int i = row[x];
            if (sx < 0 || sx >= info_.width || i == frame.transparentIndex || i >= palette)
                continue;
            canvas_[static_cast<size_t>(sy) * info_.width + sx] = frame.palette[i];
        }
    }
}

const uint32_t* GifComposer::Frame(int frame) {
    if (frame < 0 || frame >= static_cast<int>(info_.frames.size()) || info_.width <= 0 ||
        info_.height <= 0)
        return nullptr;
    if (shown_ < 0 || frame < shown_) Reset();
    while (shown_ < frame) {
        if (shown_ >= 0) Dispose(info_.frames[static_cast<size_t>(shown_)]);
        Draw(++shown_);
    }
    return canvas_.data();
}

std::unique_ptr<GifComposer> OpenGifAnimation(HINSTANCE module, const PictureName& name,
                                              ScaleFactor scale,
                                              const GifFrameDecoderMaker& makeDecoder) {
    const PictureName variant = ScaledPicture(module, name, scale, nullptr);
    const ResourceBytes bytes = FindResourceBytes(module, variant.first, variant.second);
    GifInfo info;
    if (!bytes || !ReadGifInfo(bytes.data, bytes.size, &info) || info.frames.empty() ||
        info.width <= 0 || info.height <= 0)
        return nullptr;
    GifFrameDecoder decoder = makeDecoder ? makeDecoder(bytes.data, bytes.size, info) : nullptr;
    return std::make_unique<GifComposer>(std::move(info), std::move(decoder));
}

}  // namespace toolkit
