// GIF composition: frames read from the file's blocks and drawn over what the frame before
// left, after its disposal. The frames' palette indices come from a fake decoder, so the
// files here need blocks only, no compressed pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "UIGif.h"

namespace {

using toolkit::GifComposer;
using toolkit::GifInfo;
using Bytes = std::vector<unsigned char>;

constexpr uint32_t C0 = 0xFF102030, C1 = 0xFF405060, C2 = 0xFF708090, C3 = 0xFFA0B0C0;

void Word(Bytes* b, int v) {
    b->push_back(static_cast<unsigned char>(v & 0xFF));
    b->push_back(static_cast<unsigned char>(v >> 8));
}

// A graphic control block: disposal, delay in hundredths, a transparent index or -1.
void Control(Bytes* b, int disposal, int delay, int transparent) {
    b->insert(b->end(), {0x21, 0xF9, 4});
    b->push_back(static_cast<unsigned char>((disposal << 2) | (transparent >= 0 ? 1 : 0)));
    Word(b, delay);
    b->push_back(static_cast<unsigned char>(transparent >= 0 ? transparent : 0));
    b->push_back(0);
}

// An image descriptor with a stand-in for its compressed data.
void Image(Bytes* b, int left, int top, int width, int height) {
    b->push_back(0x2C);
    Word(b, left);
    Word(b, top);
    Word(b, width);
    Word(b, height);
    b->insert(b->end(), {0x00, 2, 1, 0x00, 0x00});
}

// A 4 × 1 screen with four global colours and four frames of every disposal.
Bytes FourFrames() {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Word(&b, 4);
    Word(&b, 1);
    b.insert(b.end(), {0x81, 0, 0});  // global table of 4 entries
    for (uint32_t c : {C0, C1, C2, C3})
        b.insert(b.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c)});
    Control(&b, 1, 2, -1);  // keep
    Image(&b, 0, 0, 4, 1);
    Control(&b, 2, 0, 3);  // clear to transparent; index 3 is transparent
    Image(&b, 1, 0, 2, 1);
    Control(&b, 3, 5, -1);  // back to what was there before
    Image(&b, 2, 0, 1, 1);
    Image(&b, 0, 0, 1, 1);  // no control block
    b.push_back(0x3B);
    return b;
}

const std::map<int, std::vector<uint8_t>> kIndices = {
    {0, {0, 1, 2, 0}}, {1, {3, 1}}, {2, {2}}, {3, {1}}};

toolkit::GifFrameDecoder FakeDecoder(std::vector<int>* decoded = nullptr) {
    return [decoded](int frame, std::vector<uint8_t>* indices) {
        if (decoded) decoded->push_back(frame);
        *indices = kIndices.at(frame);
        return true;
    };
}

std::vector<uint32_t> Screen(GifComposer& composer, int frame) {
    const uint32_t* pixels = composer.Frame(frame);
    if (!pixels) return {};
    return std::vector<uint32_t>(pixels, pixels + 4);
}

TEST(GifComposer, ReadsPlacesDelaysAndDisposals) {
    const Bytes file = FourFrames();
    GifInfo info;
    ASSERT_TRUE(toolkit::ReadGifInfo(file.data(), file.size(), &info));
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 1);
    ASSERT_EQ(info.frames.size(), 4u);
    const int delays[] = {20, 100, 50, 100};  // a delay of 0, or none, counts as 100 ms
    const int disposals[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.frames[i].delayMs, delays[i]) << i;
        EXPECT_EQ(info.frames[i].disposal, disposals[i]) << i;
        EXPECT_EQ(info.frames[i].palette.size(), 4u) << "the global table stands in";
    }
    EXPECT_EQ(info.frames[1].left, 1);
    EXPECT_EQ(info.frames[1].width, 2);
    EXPECT_EQ(info.frames[1].transparentIndex, 3);
    EXPECT_EQ(info.frames[0].transparentIndex, -1);
}

// A GIF of three 1 × 1 frames with delays of 0, 1 and 3 hundredths.
Bytes ThreeFrames() {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int delay : {0, 1, 3}) {
        Control(&b, 2, delay, -1);
        Image(&b, 0, 0, 1, 1);
    }
    b.push_back(0x3B);
    return b;
}

TEST(GifComposer, DelaysAsTheFileGivesThem) {
    const Bytes file = ThreeFrames();
    auto delays = [](const unsigned char* data, size_t size) {
        GifInfo info;
        std::vector<int> found;
        if (!toolkit::ReadGifInfo(data, size, &info)) return found;
        for (const toolkit::GifFrameInfo& frame : info.frames) found.push_back(frame.delayMs);
        return found;
    };
    EXPECT_EQ(delays(file.data(), file.size()), (std::vector<int>{100, 10, 30}));
    // Not a GIF, or cut short: nothing, or the frames that are whole.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(delays(png, sizeof png).empty());
    EXPECT_EQ(delays(file.data(), file.size() - 10).size(), 2u);
    EXPECT_TRUE(delays(file.data(), 5).empty());
    GifComposer composer(GifInfo(), FakeDecoder());
    EXPECT_EQ(composer.FrameDelay(0), 100) << "a frame that isn't there";
}

// Where each frame's blocks lie, for a decoder that takes a frame out of the file.
TEST(GifComposer, FindsEachFramesBlocks) {
    const Bytes file = FourFrames();
    GifInfo info;
    ASSERT_TRUE(toolkit::ReadGifInfo(file.data(), file.size(), &info));
    EXPECT_EQ(info.headerSize, 13u + 12u);
    ASSERT_EQ(info.frames.size(), 4u);
    size_t pos = info.headerSize;
    for (size_t i = 0; i < 3; ++i) {
        const toolkit::GifFrameInfo& frame = info.frames[i];
        EXPECT_EQ(frame.control, pos) << i;
        EXPECT_EQ(frame.controlSize, 8u) << i;
        EXPECT_EQ(frame.image, pos + 8) << i;
        EXPECT_EQ(file[frame.image], 0x2C) << i;
        EXPECT_EQ(frame.imageEnd, frame.image + 14) << i;
        pos = frame.imageEnd;
    }
    EXPECT_EQ(info.frames[3].controlSize, 0u) << "no control block";
    EXPECT_EQ(info.frames[3].image, pos);
}

TEST(GifComposer, EachFrameOverWhatThePreviousLeft) {
    const Bytes file = FourFrames();
    GifInfo info;
    ASSERT_TRUE(toolkit::ReadGifInfo(file.data(), file.size(), &info));
    std::vector<int> decoded;
    GifComposer composer(info, FakeDecoder(&decoded));
    EXPECT_EQ(Screen(composer, 0), (std::vector<uint32_t>{C0, C1, C2, C0}));
    // Kept; the transparent index shows what lies beneath.
    EXPECT_EQ(Screen(composer, 1), (std::vector<uint32_t>{C0, C1, C1, C0}));
    // Frame 1's place cleared to transparent, then frame 2 drawn.
    EXPECT_EQ(Screen(composer, 2), (std::vector<uint32_t>{C0, 0, C2, C0}));
    // Frame 2 undone, back to the screen before it.
    EXPECT_EQ(Screen(composer, 3), (std::vector<uint32_t>{C1, 0, 0, C0}));
    EXPECT_EQ(decoded, (std::vector<int>{0, 1, 2, 3})) << "going forward costs one frame";
    // Going back starts again from the first frame.
    EXPECT_EQ(Screen(composer, 1), (std::vector<uint32_t>{C0, C1, C1, C0}));
    EXPECT_TRUE(Screen(composer, 4).empty());
    EXPECT_TRUE(Screen(composer, -1).empty());
}

TEST(GifComposer, BadFilesAndFrames) {
    const Bytes file = FourFrames();
    GifInfo info;
    EXPECT_FALSE(toolkit::ReadGifInfo(file.data(), 5, &info));
    Bytes notGif = file;
    notGif[0] = 'X';
    EXPECT_FALSE(toolkit::ReadGifInfo(notGif.data(), notGif.size(), &info));
    // Cut anywhere after the header: never more frames than there are.
    for (size_t cut = file.size() - 1; cut > 13 + 12; --cut) {
        ASSERT_TRUE(toolkit::ReadGifInfo(file.data(), cut, &info)) << cut;
        EXPECT_LE(info.frames.size(), 4u);
    }
    // Cut inside the third frame (the fourth and the trailer take the last 16 bytes): the
    // two whole frames before it stay.
    ASSERT_TRUE(toolkit::ReadGifInfo(file.data(), file.size() - 16 - 5, &info));
    EXPECT_EQ(info.frames.size(), 2u);
    // A frame the decoder can't make, or makes too small, leaves the screen as it was.
    ASSERT_TRUE(toolkit::ReadGifInfo(file.data(), file.size(), &info));
    GifComposer composer(info, [](int frame, std::vector<uint8_t>* indices) {
        if (frame == 1) return false;
        *indices = frame == 2 ? std::vector<uint8_t>{} : kIndices.at(frame);
        return true;
    });
    EXPECT_EQ(Screen(composer, 1), (std::vector<uint32_t>{C0, C1, C2, C0}));
    EXPECT_EQ(Screen(composer, 2), (std::vector<uint32_t>{C0, 0, 0, C0}));
}

}  // namespace
