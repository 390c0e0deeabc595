// Resources by the layout's numbers, the picture variant for a scale, and the decode-once
// picture cache, over the program's resources built into the test. The cache's decoder is a
// fake that tells the pictures apart by their size in bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UIGif.h"
#include "UIResources.h"

namespace {

using toolkit::PictureCache;
using toolkit::PictureName;

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

TEST(Resources, FoundByTheLayoutsDecimalNumber) {
    const toolkit::ResourceBytes png = toolkit::FindResourceBytes(Module(), L"134", L"PNG");
    ASSERT_TRUE(png);
    EXPECT_EQ(png.data[1], 'P');
    // The type is matched without case; the number is the one resource lookup takes.
    const toolkit::ResourceBytes lower = toolkit::FindResourceBytes(Module(), L"134", L"png");
    EXPECT_EQ(lower.data, png.data);
    EXPECT_EQ(toolkit::FindResourceBytes(Module(), 134, L"PNG").data, png.data);
    EXPECT_TRUE(toolkit::FindResourceBytes(Module(), L"133", L"xml"));
    for (const wchar_t* number : {L"", L"0", L"65536", L"100000", L"-134", L"13a", L" 134", L"999"})
        EXPECT_FALSE(toolkit::FindResourceBytes(Module(), number, L"PNG"))
            << toolkit::WideToUtf8(number);
    EXPECT_FALSE(toolkit::FindResourceBytes(Module(), L"134", L""));
    EXPECT_FALSE(toolkit::FindResourceBytes(Module(), L"134", L"xml"));
}

// The pictures are drawn for factors 1, 2 and 3.
TEST(Resources, ScaledPictureIsTheSmallestFactorAtLeastTheScale) {
    struct Case {
        int quarters;
        const wchar_t* type;
        int factor;
    } cases[] = {{4, L"png", 1},   {5, L"png2X", 2},  {8, L"png2X", 2},
                 {9, L"png3X", 3}, {12, L"png3X", 3}, {16, L"png3X", 3}};
    for (const Case& c : cases) {
        int factor = 0;
        const PictureName variant = toolkit::ScaledPicture(
            Module(), {L"134", L"png"}, toolkit::ScaleFactor::FromQuarters(c.quarters), &factor);
        EXPECT_EQ(variant, PictureName(L"134", c.type)) << c.quarters;
        EXPECT_EQ(factor, c.factor) << c.quarters;
    }
    int factor = 0;
    EXPECT_EQ(toolkit::ScaledPicture(Module(), {L"999", L"png"},
                                     toolkit::ScaleFactor::FromQuarters(8), &factor),
              PictureName(L"999", L"png"));
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(toolkit::ScaledPictureType(L"PNG", 3), L"PNG3X");
}

// The animations come from the variant drawn for the scale, with the driver's frame decoder
// made for that file; a picture that isn't a GIF is no animation.
TEST(Resources, AnimationsOpenTheVariantForTheScale) {
    const unsigned char* madeFor = nullptr;
    auto maker = [&madeFor](const unsigned char* data, size_t, const toolkit::GifInfo&) {
        madeFor = data;
        return toolkit::GifFrameDecoder();
    };
    const auto two = toolkit::ScaleFactor::FromQuarters(8);
    const auto animation = toolkit::OpenGifAnimation(Module(), {L"142", L"png"}, two, maker);
    ASSERT_NE(animation, nullptr);
    EXPECT_GT(animation->FrameCount(), 1);
    EXPECT_EQ(madeFor, toolkit::FindResourceBytes(Module(), 142, L"PNG2X").data);
    for (const wchar_t* number : {L"134", L"999"})
        EXPECT_EQ(toolkit::OpenGifAnimation(Module(), {number, L"png"}, two, maker), nullptr)
            << toolkit::WideToUtf8(number);
}

// A decoder that makes a 1 × n picture of a resource of n bytes, and counts its calls.
struct CountingDecoder {
    std::atomic<int> calls{0};
    toolkit::PictureDecoder Make(bool fail = false) {
        return {[this, fail](const unsigned char*, size_t size, toolkit::DecodedPicture* picture) {
                    ++calls;
                    if (fail) return false;
                    picture->width = static_cast<int>(size);
                    picture->height = 1;
                    picture->pixels.assign(size, 0xFF000000u);
                    return true;
                },
                {}};
    }
};

TEST(PictureCache, DecodesEachPictureOnce) {
    CountingDecoder decoder;
    PictureCache cache(decoder.Make());
    const size_t size = toolkit::FindResourceBytes(Module(), L"135", L"PNG").size;
    const PictureCache::Picture close = cache.Find(Module(), {L"135", L"PNG"});
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->width, static_cast<int>(size));
    EXPECT_EQ(cache.Find(Module(), {L"135", L"png"}), close) << "one picture, whatever the case";
    EXPECT_EQ(decoder.calls, 1);
    // Missing: null, with no decoder called.
    EXPECT_EQ(cache.Find(Module(), {L"999", L"PNG"}), nullptr);
    EXPECT_EQ(cache.Find(Module(), {L"135", L"GIF"}), nullptr);
    EXPECT_EQ(decoder.calls, 1);
    // Forgotten: those who hold it keep it, and the next Find decodes it again.
    cache.Forget(Module(), {L"135", L"PNG"});
    EXPECT_EQ(close->width, static_cast<int>(size));
    const PictureCache::Picture again = cache.Find(Module(), {L"135", L"PNG"});
    EXPECT_NE(again, close);
    EXPECT_EQ(decoder.calls, 2);
}

TEST(PictureCache, APictureTheDecoderCantReadIsNull) {
    CountingDecoder decoder;
    PictureCache cache(decoder.Make(true));
    EXPECT_EQ(cache.Find(Module(), {L"135", L"PNG"}), nullptr);
    EXPECT_EQ(cache.Find(Module(), {L"135", L"PNG"}), nullptr);
    EXPECT_EQ(decoder.calls, 1) << "not tried again";
    // A decoder that says yes but makes no pixels, or the wrong number of them, fails too.
    PictureCache empty({[](const unsigned char*, size_t, toolkit::DecodedPicture* picture) {
                            picture->width = 4;
                            picture->height = 4;
                            picture->pixels.assign(3, 0);
                            return true;
                        },
                        {}});
    EXPECT_EQ(empty.Find(Module(), {L"135", L"PNG"}), nullptr);
    PictureCache none({});
    EXPECT_EQ(none.Find(Module(), {L"135", L"PNG"}), nullptr);
}

// Decodes wait at a gate the test opens; the worker's job runs inside the driver's wrapper.
struct GatedDecoder {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0, decoded = 0, wrapped = 0;
    std::thread::id worker;

    toolkit::PictureDecoder Make() {
        return {[this](const unsigned char*, size_t size, toolkit::DecodedPicture* picture) {
                    std::unique_lock<std::mutex> lock(mutex);
                    ++started;
                    changed.notify_all();
                    changed.wait(lock, [this] { return open; });
                    ++decoded;
                    picture->width = static_cast<int>(size);
                    picture->height = 1;
                    picture->pixels.assign(size, 0);
                    return true;
                },
                [this](const std::function<void()>& job) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        worker = std::this_thread::get_id();
                    }
                    job();
                    std::lock_guard<std::mutex> lock(mutex);
                    ++wrapped;
                }};
    }
    void WaitForStart(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started >= count; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(PictureCache, FindWaitsForTheDecodeUnderWay) {
    GatedDecoder decoder;
    PictureCache cache(decoder.Make());
    cache.Prefetch(Module(), {{L"135", L"PNG"}, {L"999", L"PNG"}});
    decoder.WaitForStart(1);
    std::atomic<bool> found{false};
    PictureCache::Picture picture;
    std::thread finder([&] {
        picture = cache.Find(Module(), {L"135", L"png"});
        found = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(found) << "Find answered before the decode it waits for";
    decoder.Open();
    finder.join();
    ASSERT_NE(picture, nullptr);
    std::lock_guard<std::mutex> lock(decoder.mutex);
    EXPECT_EQ(decoder.decoded, 1) << "decoded once, on the worker";
    EXPECT_NE(decoder.worker, std::this_thread::get_id());
}

TEST(PictureCache, WaitsForItsWorkersWhenItGoes) {
    GatedDecoder decoder;
    std::thread opener;
    {
        PictureCache cache(decoder.Make());
        cache.Prefetch(Module(), {{L"135", L"PNG"}, {L"136", L"PNG"}});
        // Names asked for on the worker, once it runs.
        cache.Prefetch(Module(), [] { return std::vector<PictureName>{{L"137", L"PNG"}}; });
        decoder.WaitForStart(1);
        opener = std::thread([&decoder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            decoder.Open();
        });
    }
    opener.join();
    std::lock_guard<std::mutex> lock(decoder.mutex);
    EXPECT_EQ(decoder.decoded, 3);
    EXPECT_EQ(decoder.wrapped, 2) << "each worker's job ran inside the driver's wrapper";
}

}  // namespace
