// Animated GIFs as a viewer shows them: the frames read from the file's blocks, each drawn
// over what the frame before it left, after that frame's disposal (keep, clear to
// transparent, or go back to what was there before it). A driver only turns one frame's
// compressed data into palette indices (GifFrameDecoder); placement, palettes, transparency,
// disposal and timing are done here, the same for every driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UIScale.h"
#include "UIValues.h"
#include "windows.h"

namespace toolkit {

// What the file says about one frame, read from its blocks.
struct GifFrameInfo {
    int left = 0, top = 0, width = 0, height = 0;  // inside the logical screen
    int delayMs = 100;                             // a delay of 0 counts as 100 ms
    int disposal = 0;                              // 0 or 1 keep, 2 clear, 3 restore previous
    int transparentIndex = -1;                     // -1: every index is opaque
    std::vector<uint32_t> palette;  // 0xFFRRGGBB, the local table or else the global one
    // Where its blocks lie in the file, for a decoder that takes the frame out on its own.
    size_t control = 0, controlSize = 0;  // its graphic control block; size 0: none
    size_t image = 0, imageEnd = 0;       // its image descriptor up to the end of its data
};

struct GifInfo {
    int width = 0, height = 0;  // the logical screen
    size_t headerSize = 0;      // the header, screen descriptor and global colour table
    std::vector<GifFrameInfo> frames;
};

// Reads the screen size and the frames' places, delays, disposals and palettes. False when
// the data isn't a GIF; a file cut short keeps the frames it has whole.
bool ReadGifInfo(const unsigned char* data, size_t size, GifInfo* info);

// Fills `indices` (width × height of the frame, row by row) with the palette indices of frame
// `frame`; false when the frame can't be decoded.
using GifFrameDecoder = std::function<bool(int frame, std::vector<uint8_t>* indices)>;

class GifComposer {
public:
    GifComposer(GifInfo info, GifFrameDecoder decode);

    const GifInfo& Info() const { return info_; }
    int FrameCount() const { return static_cast<int>(info_.frames.size()); }
    // The delay of `frame` in milliseconds; 100 for a frame that isn't there.
    int FrameDelay(int frame) const;
    // The screen after frame `frame`, as 0xAARRGGBB pixels, top row first: GIF pixels are
    // opaque or clear (0), so they are premultiplied and straight alike. Null when `frame` is
    // out of range or the screen is empty. Going forward costs one frame; going back starts
    // again from the first. The pointer stays valid until the next call.
    const uint32_t* Frame(int frame);

private:
    void Reset();
    void Dispose(const GifFrameInfo& frame);
    void Draw(int index);

    GifInfo info_;
    GifFrameDecoder decode_;
    std::vector<uint32_t> canvas_;
    std::vector<uint32_t> saved_;  // the screen before the last frame, for disposal 3
    std::vector<uint8_t> indices_;
    int shown_ = -1;
};

// A driver's decoder of the frames of the GIF in `data` (which lives as long as the module).
using GifFrameDecoderMaker =
    std::function<GifFrameDecoder(const unsigned char* data, size_t size, const GifInfo& info)>;

// The animation `name` from the module's resources, in the variant drawn for `scale`
// (ScaledPicture), its frames decoded by what `makeDecoder` makes; null when it is missing,
// isn't a GIF, or has no frames or no screen to show them on. Nothing is decoded yet.
std::unique_ptr<GifComposer> OpenGifAnimation(HINSTANCE module, const PictureName& name,
                                              ScaleFactor scale,
                                              const GifFrameDecoderMaker& makeDecoder);

// The animations one render has opened, each once for the render's life, with what the
// driver keeps beside each (`Shown`: the frame it last put on its screen). One that is missing
// or isn't a GIF is kept too, without a composer, so it isn't looked for at every paint.
template <typename Shown>
class GifAnimations {
public:
    struct Animation {
        std::unique_ptr<GifComposer> composer;  // null: missing or not a GIF
        Shown shown{};
    };

    GifAnimations(HINSTANCE module, ScaleFactor scale, GifFrameDecoderMaker makeDecoder)
        : module_(module), scale_(scale), makeDecoder_(std::move(makeDecoder)) {}

    // Opened on first use, in the variant drawn for the render's scale; frames are decoded
    // one at a time as they are shown, so a window doesn't pay for animations it never shows.
    Animation& Find(const std::wstring& res, const std::wstring& restype) {
        const std::wstring key = PictureKey(res, restype);
        auto it = animations_.find(key);
        if (it != animations_.end()) return it->second;
        Animation animation;
        animation.composer = OpenGifAnimation(module_, {res, restype}, scale_, makeDecoder_);
        return animations_.emplace(key, std::move(animation)).first->second;
    }
    int FrameCount(const std::wstring& res, const std::wstring& restype) {
        const Animation& animation = Find(res, restype);
        return animation.composer ? animation.composer->FrameCount() : 0;
    }
    int FrameDelay(const std::wstring& res, const std::wstring& restype, int frame) {
        const Animation& animation = Find(res, restype);
        return animation.composer ? animation.composer->FrameDelay(frame) : 100;
    }
    // Each animation opened, for a driver that must let go of what it keeps beside them.
    template <typename Visit>
    void ForEach(Visit visit) {
        for (auto& entry : animations_) visit(entry.second);
    }

private:
    HINSTANCE module_;
    ScaleFactor scale_;
    GifFrameDecoderMaker makeDecoder_;
    std::map<std::wstring, Animation> animations_;
};

}  // namespace toolkit
