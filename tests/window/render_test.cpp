// Drawing through SdlRender into an off-screen surface: pictures (place, source part,
// scaling, blending, clipping), text (colour, alignment, wrapping) and GIF timing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "UIGif.h"
#include "UIManager.h"
#include "UIResources.h"
#include "display_scale.h"
#include "font_lookup.h"
#include "resource_module.h"
#include "sdl_pictures.h"
#include "sdl_render.h"

namespace {

// PNG bytes of a surface, encoded by SDL_image.
std::vector<unsigned char> EncodePng(SDL_Surface* surface) {
    std::vector<unsigned char> buffer(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(surface, rw, 0), 0);
    buffer.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    return buffer;
}

SDL_Surface* MakeSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

void Put(SDL_Surface* s, int x, int y, Uint32 argb) {
    static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = argb;
}

Uint32 Get(SDL_Surface* s, int x, int y) {
    return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
}

int Red(Uint32 c) { return (c >> 16) & 0xFF; }
int Green(Uint32 c) { return (c >> 8) & 0xFF; }
int Blue(Uint32 c) { return c & 0xFF; }

// Test pictures, served as resources of a module of their own:
//   "1": 4 × 4, left half opaque red, right half opaque blue
//   "2": 2 × 1, black then white (for scaling)
//   "3": 1 × 1, white at half opacity
//   "1" of type PNG2X: the picture "1" drawn for factor 2, 8 × 8 green
class Pictures {
public:
    Pictures() {
        SDL_Surface* a = MakeSurface(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) Put(a, x, y, x < 2 ? 0xFFFF0000 : 0xFF0000FF);
        SDL_Surface* b = MakeSurface(2, 1);
        Put(b, 0, 0, 0xFF000000);
        Put(b, 1, 0, 0xFFFFFFFF);
        SDL_Surface* c = MakeSurface(1, 1);
        Put(c, 0, 0, 0x80FFFFFF);
        SDL_Surface* d = MakeSurface(8, 8);
        SDL_FillRect(d, nullptr, 0xFF00FF00);
        SDL_Surface* all[] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            data_[i] = EncodePng(all[i]);
            SDL_FreeSurface(all[i]);
            entries_[i] = {i < 3 ? L"PNG" : L"PNG2X",
                           0,
                           static_cast<WORD>(i < 3 ? i + 1 : 1),
                           2052,
                           data_[i].data(),
                           data_[i].data() + data_[i].size()};
        }
        module_ = {entries_, 4};
    }
    HINSTANCE Module() { return ModuleFromResources(&module_); }

private:
    std::vector<unsigned char> data_[4];
    ResourceEntry entries_[4];
    ResourceModule module_;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = MakeSurface(100, 60);
        SDL_FillRect(target_, nullptr, 0xFF000000);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr);
        render_ = std::make_unique<toolkit::SdlRender>(renderer_, pictures_.Module());
        render_->SetFonts({{L"微软雅黑", 20, false}, {L"微软雅黑", 13, true}});
    }
    void TearDown() override {
        render_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
    }
    void Flush() { SDL_RenderFlush(renderer_); }

    // Bounds of the pixels brighter than black, or an empty rect.
    RECT LitBounds() {
        RECT r{1000, 1000, -1, -1};
        for (int y = 0; y < target_->h; ++y)
            for (int x = 0; x < target_->w; ++x)
                if (Get(target_, x, y) != 0) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

    Pictures pictures_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<toolkit::SdlRender> render_;
    const RECT all_{0, 0, 100, 60};
};

TEST_F(RenderTest, ImageSizesAndMissingImages) {
    SIZE size{};
    EXPECT_TRUE(render_->GetImageSize(L"1", L"png", &size));  // type compared without case
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 4);
    EXPECT_FALSE(render_->GetImageSize(L"9", L"png", &size));
    EXPECT_FALSE(render_->GetImageSize(L"x1", L"png", &size));
    EXPECT_FALSE(render_->GetImageSize(L"1", L"", &size));
    render_->DrawImage(L"9", L"png", {0, 0, 4, 4}, all_, all_);
    Flush();
    EXPECT_EQ(LitBounds().right, -1);
}

TEST_F(RenderTest, SourcePartLandsExactlyOnDest) {
    // The right (blue) half of picture 1, scaled into 10,20 .. 30,30.
    render_->DrawImage(L"1", L"png", {2, 0, 4, 4}, {10, 20, 30, 30}, all_);
    Flush();
    const RECT lit = LitBounds();
    EXPECT_EQ(lit.left, 10);
    EXPECT_EQ(lit.top, 20);
    EXPECT_EQ(lit.right, 30);
    EXPECT_EQ(lit.bottom, 30);
    for (int x = 10; x < 30; ++x) EXPECT_EQ(Get(target_, x, 25), 0x0000FFu) << x;
}

TEST_F(RenderTest, ClipCutsTheImage) {
    render_->DrawImage(L"1", L"png", {0, 0, 4, 4}, {0, 0, 40, 40}, {5, 5, 15, 12});
    Flush();
    const RECT lit = LitBounds();
    EXPECT_EQ(lit.left, 5);
    EXPECT_EQ(lit.top, 5);
    EXPECT_EQ(lit.right, 15);
    EXPECT_EQ(lit.bottom, 12);
    // And the part being repainted cuts it as well.
    SDL_FillRect(target_, nullptr, 0xFF000000);
    render_->BeginPaint({0, 0, 8, 8});
    render_->DrawImage(L"1", L"png", {0, 0, 4, 4}, {0, 0, 40, 40}, all_);
    render_->EndPaint();
    Flush();
    EXPECT_EQ(LitBounds().right, 8);
    EXPECT_EQ(LitBounds().bottom, 8);
}

TEST_F(RenderTest, ScalingIsLinearAndBlendingUsesAlpha) {
    // Black|white stretched over 40 pixels: a ramp, not two hard blocks.
    render_->DrawImage(L"2", L"png", {0, 0, 2, 1}, {0, 0, 40, 10}, all_);
    Flush();
    const int middle = Red(Get(target_, 20, 5));
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 200);
    EXPECT_LT(Red(Get(target_, 1, 5)), Red(Get(target_, 15, 5)));
    EXPECT_LT(Red(Get(target_, 15, 5)), Red(Get(target_, 25, 5)));
    // Half-transparent white over black comes out mid grey.
    render_->DrawImage(L"3", L"png", {0, 0, 1, 1}, {50, 0, 60, 10}, all_);
    Flush();
    EXPECT_NEAR(Red(Get(target_, 55, 5)), 128, 3);
}

TEST_F(RenderTest, TextTakesColourWithoutAlphaAndItsAlignment) {
    struct Case {
        UINT format;
        const char* name;
    };
    const RECT box{10, 10, 90, 50};
    for (const Case& c : {Case{DT_LEFT | DT_SINGLELINE, "left"},
                          Case{DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre"},
                          Case{DT_RIGHT | DT_SINGLELINE, "right"}}) {
        SCOPED_TRACE(c.name);
        SDL_FillRect(target_, nullptr, 0xFF000000);
        // Alpha 0 in the colour: text is still drawn, fully.
        render_->DrawText(L"II", 0, 0x0000FF00, box, c.format, all_, 0);
        Flush();
        const RECT lit = LitBounds();
        ASSERT_GT(lit.right, lit.left);
        int brightest = 0;
        for (int y = lit.top; y < lit.bottom; ++y)
            for (int x = lit.left; x < lit.right; ++x) {
                const Uint32 p = Get(target_, x, y);
                EXPECT_EQ(Red(p), 0);
                EXPECT_EQ(Blue(p), 0);
                brightest = std::max(brightest, Green(p));
            }
        EXPECT_GE(brightest, 250);
        const int centreX = (lit.left + lit.right) / 2, centreY = (lit.top + lit.bottom) / 2;
        if (c.format & DT_CENTER) {
            EXPECT_NEAR(centreX, 50, 2);
            EXPECT_NEAR(centreY, 30, 4);
        } else if (c.format & DT_RIGHT) {
            EXPECT_GE(lit.right, 86);
            EXPECT_LE(lit.right, 90);
            EXPECT_LT(lit.top, 20);  // at the top
        } else {
            EXPECT_GE(lit.left, 10);
            EXPECT_LE(lit.left, 14);
            EXPECT_LT(lit.top, 20);
        }
    }
}

TEST_F(RenderTest, TextIsCutAtItsRectangleAndWraps) {
    const std::wstring longText = L"修复完成修复完成修复完成修复完成";
    render_->DrawText(longText, 0, 0xFFFFFFFF, {20, 10, 60, 40}, DT_CENTER | DT_SINGLELINE, all_,
                      0);
    Flush();
    RECT lit = LitBounds();
    // Overflowing centred text is cut on both sides (a glyph gap may end a pixel short).
    EXPECT_GE(lit.left, 20);
    EXPECT_LE(lit.left, 22);
    EXPECT_LE(lit.right, 60);
    EXPECT_GE(lit.right, 58);

    SDL_FillRect(target_, nullptr, 0xFF000000);
    const int line = render_->GetFontLineHeight(0);
    render_->DrawText(L"word word word word", 0, 0xFFFFFFFF, {0, 0, 70, 60}, DT_WORDBREAK, all_, 0);
    Flush();
    lit = LitBounds();
    EXPECT_LE(lit.right, 70);
    EXPECT_GT(lit.bottom - lit.top, line);  // more than one line
}

// At a scale factor places stay in layout units and come out multiplied; a picture comes
// from the resources drawn for the factor, or the nearest larger one, scaled smoothly.
TEST_F(RenderTest, ScaledRendersUseThePicturesDrawnForTheirFactor) {
    for (int scale : {2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        SDL_FillRect(target_, nullptr, 0xFF000000);
        toolkit::SdlRender scaled(renderer_, pictures_.Module(),
                                  toolkit::ScaleFactor::FromQuarters(4 * scale));
        SIZE size{};
        ASSERT_TRUE(scaled.GetImageSize(L"1", L"png", &size));
        EXPECT_EQ(size.cx, 4);  // in layout units, whatever it was drawn at
        EXPECT_EQ(size.cy, 4);
        scaled.DrawImage(L"1", L"png", {0, 0, 4, 4}, {2, 2, 6, 6}, all_);
        // Picture 2 has no variant for the factor: its own, scaled up.
        scaled.DrawImage(L"2", L"png", {0, 0, 2, 1}, {10, 0, 12, 1}, all_);
        Flush();
        EXPECT_EQ(Get(target_, 2 * scale, 2 * scale), 0x00FF00u);
        EXPECT_EQ(Get(target_, 6 * scale - 1, 6 * scale - 1), 0x00FF00u);
        EXPECT_EQ(Get(target_, 6 * scale, 6 * scale), 0u);
        EXPECT_EQ(Get(target_, 10 * scale, 0), 0u);  // black, then white, over 2 × scale
        EXPECT_EQ(Get(target_, 12 * scale - 1, scale - 1), 0xFFFFFFu);
    }
    // Text is set at the factor times its size.
    SDL_FillRect(target_, nullptr, 0xFF000000);
    render_->DrawText(L"II", 1, 0xFFFFFFFF, {0, 0, 40, 30}, DT_LEFT | DT_TOP, all_, 0);
    Flush();
    const LONG single = LitBounds().bottom - LitBounds().top;
    SDL_FillRect(target_, nullptr, 0xFF000000);
    toolkit::SdlRender twice(renderer_, pictures_.Module(), toolkit::ScaleFactor::FromQuarters(8));
    twice.SetFonts({{L"微软雅黑", 20, false}, {L"微软雅黑", 13, true}});
    twice.DrawText(L"II", 1, 0xFFFFFFFF, {0, 0, 40, 30}, DT_LEFT | DT_TOP, all_, 0);
    Flush();
    EXPECT_NEAR(LitBounds().bottom - LitBounds().top, 2 * single, 2);
    // Measured in layout units, rounded up.
    EXPECT_NEAR(twice.MeasureText(L"II", 1, 0).cx, render_->MeasureText(L"II", 1, 0).cx, 1);
}

// WenQuanYi Micro Hei has no bold face: fontconfig answers the regular one with emboldening
// asked for, and the render draws it thicker.
TEST_F(RenderTest, BoldWithoutABoldFaceIsDrawnBold) {
    toolkit::FontFile regular, bold;
    ASSERT_TRUE(toolkit::FindFontFile(L"微软雅黑", "zh-cn", false, &regular));
    ASSERT_TRUE(toolkit::FindFontFile(L"微软雅黑", "zh-cn", true, &bold));
    if (bold.path == regular.path && bold.index == regular.index) {
        EXPECT_FALSE(bold.boldFace);
    }
    auto ink = [&](bool isBold) {
        SDL_FillRect(target_, nullptr, 0xFF000000);
        toolkit::SdlRender render(renderer_, pictures_.Module());
        render.SetFonts({{L"微软雅黑", 25, isBold}});
        render.DrawText(L"12345", 0, 0xFFFFFFFF, all_, DT_LEFT | DT_TOP | DT_SINGLELINE, all_, 0);
        Flush();
        long sum = 0;
        for (int y = 0; y < target_->h; ++y)
            for (int x = 0; x < target_->w; ++x) sum += Green(Get(target_, x, y));
        return sum;
    };
    EXPECT_GT(ink(true), ink(false) * 11 / 10);
}

TEST(DisplayScale, GdkScalesElseXftDpiInQuarterSteps) {
    struct Case {
        const char* gdkScale;
        const char* gdkDpiScale;
        double xftDpi;
        int quarters;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, 4},     {nullptr, nullptr, 72, 4},   {nullptr, nullptr, 96, 4},
        {nullptr, nullptr, 120, 5},   {nullptr, nullptr, 144, 6},  {nullptr, nullptr, 168, 7},
        {nullptr, nullptr, 192, 8},   {nullptr, nullptr, 240, 10}, {nullptr, nullptr, 288, 12},
        {nullptr, nullptr, 2000, 16}, {"2", nullptr, 0, 8},        {"3", nullptr, 96, 12},
        {"1", nullptr, 192, 4},       {"9", nullptr, 0, 16},       {"0", nullptr, 192, 8},
        {"2x", nullptr, 192, 8},      {"", nullptr, 96, 4},        {"-2", nullptr, 0, 4},
        {nullptr, "1.5", 192, 6},     {"2", "1.25", 0, 10},        {"1", "1.75", 96, 7},
        {nullptr, "abc", 144, 6},     {nullptr, "0", 144, 6},      {nullptr, "1.1", 0, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolkit::DisplayScaleFrom(c.gdkScale, c.gdkDpiScale, c.xftDpi).Quarters(),
                  c.quarters)
            << (c.gdkScale ? c.gdkScale : "unset") << ", "
            << (c.gdkDpiScale ? c.gdkDpiScale : "unset") << ", " << c.xftDpi;
    EXPECT_EQ(toolkit::ScaledPictureType(L"png", 1), L"png");
    EXPECT_EQ(toolkit::ScaledPictureType(L"PNG", 3), L"PNG3X");
}

TEST_F(RenderTest, FontsComeFromFontconfigWithPixelSizes) {
    toolkit::FontFile file;
    ASSERT_TRUE(toolkit::FindFontFile(L"微软雅黑", "zh-cn", false, &file));
    EXPECT_FALSE(file.path.empty());
    EXPECT_GE(file.index, 0);
    // A size is the character height in pixels; the line is a little taller.
    EXPECT_GE(render_->GetFontLineHeight(0), 20);
    EXPECT_LE(render_->GetFontLineHeight(0), 30);
    EXPECT_GE(render_->GetFontLineHeight(1), 13);
    EXPECT_LT(render_->GetFontLineHeight(1), render_->GetFontLineHeight(0));
}

// A GIF of three white 1 × 1 frames with delays of 0, 1 and 3 hundredths.
std::vector<unsigned char> ThreeFrameGif() {
    std::vector<unsigned char> gif = {'G',  'I', 'F', '8', '9', 'a', 1,   0,   1,  0,
                                      0x80, 0,   0,   0,   0,   0,   255, 255, 255};
    for (int delay : {0, 1, 3}) {
        const unsigned char frame[] = {0x21, 0xF9, 4, 0x08, static_cast<unsigned char>(delay),
                                       0,    0,    0, 0x2C, 0,
                                       0,    0,    0, 1,    0,
                                       1,    0,    0, 2,    2,
                                       0x4C, 0x01, 0};
        gif.insert(gif.end(), std::begin(frame), std::end(frame));
    }
    gif.push_back(0x3B);
    return gif;
}

// A 2 × 1 GIF in black and white: the first frame whole, then single pixels over it.
std::vector<unsigned char> PatchedGif() {
    std::vector<unsigned char> gif = {'G',  'I', 'F', '8', '9', 'a', 2,   0,   1,  0,
                                      0x80, 0,   0,   0,   0,   0,   255, 255, 255};
    auto frame = [&gif](int disposal, bool transparent, int left, int width,
                        std::vector<unsigned char> data) {
        const unsigned char head[] = {0x21, 0xF9,
                                      4,    static_cast<unsigned char>(disposal << 2 | transparent),
                                      3,    0,
                                      1,    0,
                                      0x2C, static_cast<unsigned char>(left),
                                      0,    0,
                                      0,    static_cast<unsigned char>(width),
                                      0,    1,
                                      0,    0,
                                      2};
        gif.insert(gif.end(), std::begin(head), std::end(head));
        gif.insert(gif.end(), data.begin(), data.end());
    };
    frame(1, false, 0, 2, {2, 0x44, 0x0A, 0});  // black, white; kept
    frame(2, false, 0, 1, {2, 0x4C, 0x01, 0});  // white over the black pixel; then cleared
    frame(1, true, 1, 1, {2, 0x4C, 0x01, 0});   // a transparent pixel: the white one stays
    gif.push_back(0x3B);
    return gif;
}

// The frames' palette indices as SDL_image decodes them, composed by the toolkit.
TEST(GifFrames, EachFrameDrawnOverWhatTheOneBeforeLeft) {
    const auto gif = PatchedGif();
    toolkit::GifInfo info;
    ASSERT_TRUE(toolkit::ReadGifInfo(gif.data(), gif.size(), &info));
    toolkit::GifComposer player(info, toolkit::MakeGifFrameDecoder(gif.data(), gif.size(), info));
    ASSERT_EQ(player.FrameCount(), 3);
    auto pixels = [&player](int frame) {
        const uint32_t* p = player.Frame(frame);
        return p ? std::vector<Uint32>{p[0], p[1]} : std::vector<Uint32>{};
    };
    EXPECT_EQ(pixels(0), (std::vector<Uint32>{0xFF000000, 0xFFFFFFFF}));
    EXPECT_EQ(pixels(1), (std::vector<Uint32>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(pixels(2), (std::vector<Uint32>{0x00000000, 0xFFFFFFFF}));
    // Back to the start, as when the animation loops.
    EXPECT_EQ(pixels(0), (std::vector<Uint32>{0xFF000000, 0xFFFFFFFF}));
    EXPECT_EQ(player.Frame(3), nullptr);
}

TEST(GifFrames, AnimationFromResources) {
    // Resources live as long as the process, as an executable's do.
    static const auto& gif = *new std::vector<unsigned char>(ThreeFrameGif());
    ResourceEntry entry{L"PNG", 0, 7, 2052, gif.data(), gif.data() + gif.size()};
    ResourceModule module{&entry, 1};
    SDL_Surface* target = MakeSurface(8, 8);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        toolkit::SdlRender render(renderer, ModuleFromResources(&module));
        EXPECT_EQ(render.GetAnimationFrameCount(L"7", L"PNG"), 3);
        EXPECT_EQ(render.GetAnimationFrameDelay(L"7", L"PNG", 0), 100);
        EXPECT_EQ(render.GetAnimationFrameDelay(L"7", L"PNG", 1), 10);
        EXPECT_EQ(render.GetAnimationFrameDelay(L"7", L"PNG", 2), 30);
        EXPECT_EQ(render.GetAnimationFrameCount(L"8", L"PNG"), 0);
        // A frame is drawn scaled to its rectangle.
        SDL_FillRect(target, nullptr, 0xFF000000);
        render.DrawAnimationFrame(L"7", L"PNG", 1, {0, 0, 8, 8}, {0, 0, 8, 8});
        SDL_RenderFlush(renderer);
        EXPECT_EQ(Get(target, 4, 4), 0xFFFFFFu);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

TEST(PictureCache, LayoutPicturesAreDecodedOnceAndShared) {
    const std::string layout =
        "<Window size=\"458,358\"><VerticalLayout bkimage=\"res='1' restype='png'\">"
        "<Label bkimage=\"res='2' restype='PNG' source='0,0,1,1'\" text=\"res='x'\"/>"
        "<Button normalimage=\"res='1' restype='png' dest='8,8,124,124'\" hotimage=\"res='3'\"/>"
        "<GifAnim bkimageres=\"142\" bkimagetype=\"PNG\"/></VerticalLayout></Window>";
    CPaintManagerUI manager;
    ASSERT_TRUE(manager.LoadLayoutFromMemory(layout.data(), layout.size()));
    // The still pictures of the tree, each once; a text that looks like one is none, and the
    // animation is decoded apart.
    const auto names = manager.GetPictures();
    EXPECT_EQ(names,
              (std::vector<toolkit::PictureName>{{L"1", L"png"}, {L"2", L"PNG"}, {L"3", L""}}));

    Pictures pictures;
    auto& store = toolkit::SharedPictures();
    store.Prefetch(pictures.Module(), names);
    const toolkit::PictureCache::Picture first = store.Find(pictures.Module(), {L"1", L"PNG"});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(store.Find(pictures.Module(), {L"1", L"png"}), first);
    EXPECT_EQ(store.Find(pictures.Module(), {L"9", L"png"}), nullptr);
    // Two renders (two windows) share the decoded picture.
    SDL_Surface* a = MakeSurface(4, 4);
    SDL_Surface* b = MakeSurface(4, 4);
    SDL_Renderer* ra = SDL_CreateSoftwareRenderer(a);
    SDL_Renderer* rb = SDL_CreateSoftwareRenderer(b);
    {
        toolkit::SdlRender one(ra, pictures.Module()), two(rb, pictures.Module());
        SIZE size{};
        EXPECT_TRUE(one.GetImageSize(L"2", L"png", &size));
        EXPECT_TRUE(two.GetImageSize(L"2", L"png", &size));
        EXPECT_EQ(store.Find(pictures.Module(), {L"2", L"png"})->width, 2);
        // Once a render has drawn it, it holds its own copy and the store lets go of the
        // decoded picture; the other render still has it.
        std::weak_ptr<const toolkit::DecodedPicture> decoded =
            store.Find(pictures.Module(), {L"2", L"png"});
        one.DrawImage(L"2", L"png", {0, 0, 2, 1}, {0, 0, 4, 4}, {0, 0, 4, 4});
        EXPECT_FALSE(decoded.expired());  // held by the second render
        two.DrawImage(L"2", L"png", {0, 0, 2, 1}, {0, 0, 4, 4}, {0, 0, 4, 4});
        // (The decoding thread lets go of its hand-over a moment after it.)
        for (int i = 0; i < 100 && !decoded.expired(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(decoded.expired());
        EXPECT_TRUE(one.GetImageSize(L"2", L"png", &size));
        EXPECT_EQ(size.cx, 2);
        SDL_RenderFlush(ra);
        EXPECT_EQ(Get(a, 3, 3), 0xFFFFFFu);
    }
    SDL_DestroyRenderer(ra);
    SDL_DestroyRenderer(rb);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

}  // namespace
