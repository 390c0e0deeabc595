// Every picture of the window: present under type "PNG", of the size and frame layout the
// window's layout expects, decodable, and for the animations 142 frames of 30 ms, looping;
// and the same again at twice and three times the size under "PNG2X" and "PNG3X".
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

#include "resource_view.h"

namespace {

// Checks the window's embedded pictures from two sides: what their own headers and blocks declare,
// and what SDL_image decodes from them. Each row of this type becomes one test, its sizes
// multiplied by 1, 2 and 3 for the three resource types, and its gif flag picks animation or still
// decoding. The two animations get a second, closer look at single size, where a small GIF walker
// reads timing and placement before decoded pixels are sampled. The title button strips are
// decoded and compared pixel by pixel against the states they must show.
struct ExpectedImage {
    int number;
    bool gif;
    int width, height;
};

const ExpectedImage kImages[] = {
    {134, false, 458, 358}, {135, false, 60, 20},   {136, false, 648, 50},  {137, false, 60, 20},
    {139, false, 18, 18},   {140, false, 132, 132}, {141, false, 116, 116}, {142, true, 132, 132},
    {143, false, 116, 116}, {145, false, 116, 116}, {148, true, 132, 132},  {149, false, 116, 116},
    {150, false, 246, 46},  {151, false, 458, 32},  {152, false, 10, 10},   {153, false, 13, 12},
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the test parameter, so
// it must stay in the type's namespace.
void PrintTo(const ExpectedImage& image, std::ostream* os) { *os << "image " << image.number; }

const wchar_t kPng[] = L"PNG";
// The types of the pictures drawn for each HiDPI factor.
const wchar_t* const kScaledTypes[] = {L"PNG", L"PNG2X", L"PNG3X"};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Decodes a still image into 32-bit RGBA so pixels can be read back.
Surface Decode(const ResourceBytes& bytes) {
    // The memory stream reads straight from the resource bytes without copying them, and the final
    // 1 makes SDL_image close the stream even when loading fails.
    SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(bytes.data, int(bytes.size)), 1);
    if (!raw) return nullptr;
    // Conversion allocates a second surface, so the raw one still has to be freed here. A failed
    // conversion comes back as null, just like a failed load.
    Surface converted(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    return converted;
}

// Needs a surface in RGBA32, whose bytes lie in the order r, g, b, a, and a point inside it. Rows
// are stepped by pitch because SDL may pad them beyond width * 4.
SDL_Color Pixel(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// What the GIF's own blocks say, walked without a decoder.
struct GifFrame {
    // -1 stays when no graphic control block came before the image, so it can't be mistaken for a
    // stored delay or disposal of 0.
    int delayCentiseconds = -1, disposal = -1;
    bool transparent = false;
    int left = 0, top = 0, width = 0, height = 0;
};
struct GifFacts {
    // Set only when the walk reaches the trailer byte. A file cut short leaves it false, though
    // the fields read so far stay filled.
    bool ok = false;
    int width = 0, height = 0, loops = -1;  // loops 0: for ever; -1: no loop block
    std::vector<GifFrame> frames;
};

// Steps over a chain of length-prefixed blocks up to and past its zero terminator. With 02 AA BB
// 00 at offset 10 it goes 10, 13 and returns 14. On truncated data the result can lie beyond n,
// which ends the caller's loop.
size_t SkipSubBlocks(const uint8_t* d, size_t n, size_t at) {
    while (at < n && d[at] != 0) at += 1 + d[at];
    return at + 1;
}

GifFacts ReadGif(const uint8_t* d, size_t n) {
    GifFacts g;
    // 13 bytes cover the signature and the logical screen descriptor, so the fixed reads up to
    // d[10] below stay in bounds.
    if (n < 13 || std::memcmp(d, "GIF89a", 6) != 0) return g;
    g.width = Le16(d + 6);
    g.height = Le16(d + 8);
    // The low three bits k of the flags give a colour table of 2^(k+1) entries of 3 bytes. For k =
    // 7 that is 3 << 8 = 768 bytes, so the first block starts at 781.
    size_t at = 13 + ((d[10] & 0x80) ? 3u << ((d[10] & 7) + 1) : 0);
    // A graphic control block precedes the image it applies to, so its values wait here until that
    // image has been read.
    GifFrame pending;
    while (at < n) {
        if (d[at] == 0x3B) {
            g.ok = true;
            break;
        }
        if (d[at] == 0x21 && at + 2 < n) {
            const uint8_t label = d[at + 1];
            if (label == 0xF9 && at + 7 < n) {
                // Disposal sits in bits 2 to 4 of the flags and transparency in bit 0: flags of
                // 0x05 give disposal 1 and transparent true.
                pending.disposal = (d[at + 3] >> 2) & 7;
                pending.transparent = d[at + 3] & 1;
                pending.delayCentiseconds = Le16(d + at + 4);
            } else if (label == 0xFF && at + 18 < n &&
                       std::memcmp(d + at + 3, "NETSCAPE2.0", 11) == 0) {
                // The 11-byte name ends at offset 13, then come the sub-block's length and its id,
                // which puts the loop count at 16.
                g.loops = Le16(d + at + 16);
            }
            // Offset 2 is the first length byte of an extension, so kinds that aren't read above
            // are skipped the same way.
            at = SkipSubBlocks(d, n, at + 2);
        } else if (d[at] == 0x2C && at + 10 < n) {
            pending.left = Le16(d + at + 1);
            pending.top = Le16(d + at + 3);
            pending.width = Le16(d + at + 5);
            pending.height = Le16(d + at + 7);
            const uint8_t packed = d[at + 9];
            // An image may bring its own colour table, sized like the global one, right after its
            // 10-byte descriptor.
            at += 10 + ((packed & 0x80) ? 3u << ((packed & 7) + 1) : 0);
            at = SkipSubBlocks(d, n, at + 1);  // past the code size and the image data
            g.frames.push_back(pending);
            // Without this reset a later image lacking a control block would inherit this one's
            // delay and disposal.
            pending = GifFrame();
        } else {
            // An unknown or truncated block ends the walk with ok still false.
            break;
        }
    }
    return g;
}

class SkinImage : public testing::TestWithParam<ExpectedImage> {};

TEST_P(SkinImage, HasItsSizeAndDecodes) {
    const ExpectedImage& image = GetParam();
    for (int factor = 1; factor <= 3; ++factor) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        const wchar_t* type = kScaledTypes[factor - 1];
        const int width = image.width * factor, height = image.height * factor;
        const ResourceBytes bytes = LoadOwnResource(type, image.number);
        ASSERT_TRUE(bytes.found()) << image.number;
        EXPECT_EQ(ResourceLanguage(type, image.number), 2052);
        if (image.gif) {
            IMG_Animation* anim =
                IMG_LoadAnimation_RW(SDL_RWFromConstMem(bytes.data, int(bytes.size)), 1);
            ASSERT_NE(anim, nullptr) << IMG_GetError();
            EXPECT_EQ(anim->w, width);
            EXPECT_EQ(anim->h, height);
            EXPECT_EQ(anim->count, 142);
            IMG_FreeAnimation(anim);
            // The animations are stored under the PNG types too but are GIFs, so the PNG header
            // checks below don't apply to them.
            continue;
        }
        const PngHeader header = ReadPngHeader(bytes.data, bytes.size);
        ASSERT_TRUE(header.ok) << image.number << " is not a PNG";
        EXPECT_EQ(int(header.width), width);
        EXPECT_EQ(int(header.height), height);
        EXPECT_EQ(header.colourType, 6) << "an 8-bit RGBA image with its alpha channel";
        EXPECT_EQ(header.bitDepth, 8);
        // The header alone doesn't show that the pixel data can be read; decoding does, and must
        // arrive at the same size.
        Surface s = Decode(bytes);
        ASSERT_TRUE(s) << IMG_GetError();
        EXPECT_EQ(s->w, width);
        EXPECT_EQ(s->h, height);
    }
}

INSTANTIATE_TEST_SUITE_P(AllImages, SkinImage, testing::ValuesIn(kImages),
                         [](const testing::TestParamInfo<ExpectedImage>& info) {
                             // The resource number becomes the test's name suffix, so numbers in
                             // the table must be unique.
                             return std::to_string(info.param.number);
                         });

TEST(SkinImages, NumbersOutsideTheTableAreAbsent) {
    for (int number : {138, 144, 146, 147})
        EXPECT_FALSE(LoadOwnResource(kPng, number).found()) << number;
}

class SkinAnimation : public testing::TestWithParam<int> {};

// 142 frames of 30 ms each, looping for ever. The first frame is whole; each later one is
// the part that changed, kept over the frame before (disposal 1), inside the picture. The
// rim outside the circle stays see-through throughout.
TEST_P(SkinAnimation, LoopsOver142FramesOf30ms) {
    const ResourceBytes bytes = LoadOwnResource(kPng, GetParam());
    ASSERT_TRUE(bytes.found());
    const GifFacts gif = ReadGif(bytes.data, bytes.size);
    ASSERT_TRUE(gif.ok) << "not a well-formed GIF89a";
    EXPECT_EQ(gif.width, 132);
    EXPECT_EQ(gif.height, 132);
    EXPECT_EQ(gif.loops, 0);
    ASSERT_EQ(gif.frames.size(), 142u);
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        const GifFrame& f = gif.frames[i];
        // GIF delays count hundredths of a second: 3 here is the 30 ms that SDL_image reports
        // further down.
        EXPECT_EQ(f.delayCentiseconds, 3) << "frame " << i;
        EXPECT_TRUE(f.transparent) << "frame " << i;
        EXPECT_EQ(f.disposal, 1) << "frame " << i;
        EXPECT_TRUE(f.left >= 0 && f.top >= 0 && f.width > 0 && f.height > 0 &&
                    f.left + f.width <= 132 && f.top + f.height <= 132)
            << "frame " << i;
    }
    EXPECT_TRUE(gif.frames[0].left == 0 && gif.frames[0].top == 0 &&
                gif.frames[0].width == 132 && gif.frames[0].height == 132);

    IMG_Animation* anim = IMG_LoadAnimation_RW(SDL_RWFromConstMem(bytes.data, int(bytes.size)), 1);
    ASSERT_NE(anim, nullptr) << IMG_GetError();
    ASSERT_EQ(anim->count, 142);
    for (int i = 0; i < anim->count; ++i) {
        EXPECT_EQ(anim->delays[i], 30) << "frame " << i;
        // The converted copy belongs to rgba, while the source frame stays with anim until
        // IMG_FreeAnimation.
        Surface rgba(SDL_ConvertSurfaceFormat(anim->frames[i], SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_TRUE(rgba);
        EXPECT_EQ(Pixel(rgba.get(), 0, 0).a, 0) << "corner of frame " << i;
        EXPECT_EQ(Pixel(rgba.get(), 131, 131).a, 0) << "corner of frame " << i;
        EXPECT_EQ(Pixel(rgba.get(), 66, 66).a, 255) << "centre of frame " << i;
    }
    IMG_FreeAnimation(anim);
}

INSTANTIATE_TEST_SUITE_P(BothAnimations, SkinAnimation, testing::Values(142, 148));

// The title buttons' strips: three 20 x 20 frames whose hot states the window relies on.
TEST(SkinImages, TitleButtonFramesShowTheirStates) {
    Surface close = Decode(LoadOwnResource(kPng, 135));
    Surface minimise = Decode(LoadOwnResource(kPng, 137));
    ASSERT_TRUE(close && minimise);
    EXPECT_EQ(Pixel(close.get(), 1, 1).a, 0) << "normal close is transparent behind the cross";
    // Frame k starts at x = 20 * k, so these samples are at x = 21 and x = 41.
    for (int frame : {1, 2}) {
        const SDL_Color c = Pixel(close.get(), frame * 20 + 1, 1);
        EXPECT_EQ(c.r, 0xD1);
        EXPECT_EQ(c.g, 0x5A);
        EXPECT_EQ(c.b, 0x5A);
        EXPECT_EQ(c.a, 255);
    }
    EXPECT_EQ(Pixel(minimise.get(), 1, 1).a, 0);
    const SDL_Color hot = Pixel(minimise.get(), 21, 1);
    EXPECT_EQ(hot.r, 255);
    EXPECT_NEAR(hot.a, 64, 2) << "a white square at a quarter opacity";
    // Pushed: a fainter square, and the bar a pixel lower than in the other frames.
    const SDL_Color pushed = Pixel(minimise.get(), 41, 1);
    EXPECT_EQ(pushed.r, 255);
    EXPECT_NEAR(pushed.a, 31, 2);
    // The bar covers y = 10 in the normal frame. In the pushed frame, x = 50 is the same column,
    // where y = 10 shows only the faint square and y = 11 the bar.
    EXPECT_EQ(Pixel(minimise.get(), 10, 10).a, 255);
    EXPECT_NEAR(Pixel(minimise.get(), 50, 10).a, 31, 2);
    EXPECT_EQ(Pixel(minimise.get(), 50, 11).a, 255);
}

}  // namespace
