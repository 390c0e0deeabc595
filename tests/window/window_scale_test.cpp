// The real window at a scale factor on SDL's off-screen driver, built once for each factor
// of the CMake list (1, 1.5 through GDK_DPI_SCALE, 2): round(458 × f) by round(358 × f)
// pixels, the same places and hit tests in layout units, the focus ring visible and round on
// the status circle, and at whole factors the pictures drawn for the factor.
#include "test_window.h"

#include <cmath>

#include "tooltip_window.h"

#ifndef TEST_WINDOW_FACTOR
#define TEST_WINDOW_FACTOR 2.0
#endif

namespace {

constexpr double kFactor = TEST_WINDOW_FACTOR;
int Px(double layout) { return static_cast<int>(std::lround(layout * kFactor)); }
// The middle of a layout unit on the screen.
int Mid(int layout) { return Px(layout + 0.5); }

TEST_F(WindowTest, IsTheLayoutsSizeTimesTheFactor) {
    int w = 0, h = 0;
    SDL_GetWindowSize(Hwnd()->SdlWindow(), &w, &h);
    EXPECT_EQ(w, Px(458));
    EXPECT_EQ(h, Px(358));
    EXPECT_EQ(Screen()->w, Px(458));
    const SIZE client = window_->Manager().GetClientSize();
    EXPECT_EQ(client.cx, 458);
    EXPECT_EQ(client.cy, 358);
}

// The controls of the layout keep their places in layout units, and the pointer finds each
// at its place times the factor on the screen.
TEST_F(WindowTest, ControlTableAtTheFactor) {
    struct Row {
        LPCWSTR name;
        RECT place;
        bool button;
    };
    const Row rows[] = {
        {L"logo", {10, 8, 28, 26}, false},
        {L"minbtn", {418, 0, 438, 20}, true},
        {L"closebtn", {438, 0, 458, 20}, true},
        {L"repairbtn", {163, 60, 295, 192}, true},
        {L"interval", {251, 220, 299, 250}, false},
        {L"help", {0, 336, 68, 358}, true},
        {L"official-website", {165, 331, 293, 358}, true},
        {L"support", {390, 336, 458, 358}, true},
    };
    CPaintManagerUI& manager = window_->Manager();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + std::wcslen(row.name)));
        CControlUI* control = manager.FindControl(row.name);
        ASSERT_NE(control, nullptr);
        const RECT pos = control->GetPos();
        EXPECT_EQ(pos.left, row.place.left);
        EXPECT_EQ(pos.top, row.place.top);
        EXPECT_EQ(pos.right, row.place.right);
        EXPECT_EQ(pos.bottom, row.place.bottom);
        // The pointer on the screen at the middle of its place, and on its first and last
        // pixel (clear of the sizing border).
        MouseMove(Mid((pos.left + pos.right) / 2), Mid((pos.top + pos.bottom) / 2));
        EXPECT_EQ(manager.GetHot(), row.button ? control : nullptr);
        EXPECT_EQ(Hwnd()->Cursor(), row.button ? UICursor::Hand : UICursor::Arrow);
        if (!row.button || pos.top < 4) continue;
        MouseMove(Px(pos.left) + (pos.left < 4 ? Px(4) : 0), Px(pos.top));
        EXPECT_EQ(manager.GetHot(), control);
        MouseMove(Px(pos.right) - 1 - (pos.right > 454 ? Px(4) : 0), Px(pos.bottom) - 1 - Px(4));
        EXPECT_EQ(manager.GetHot(), control);
    }
    // The border keeps its four layout pixels.
    MouseMove(Mid(200), Px(4) - 1);
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::SizeNS);
    MouseMove(Mid(200), Px(4));
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::Arrow);
    // A click at the place of a button clicks it.
    Click(Mid(229), Mid(126));
    EXPECT_EQ(window_->clicks, std::vector<std::wstring>{L"repairbtn"});
}

TEST_F(WindowTest, CloseButtonsHotRedSquareCoversItsPixels) {
    const Rgb red{0xD1, 0x5A, 0x5A};
    EXPECT_FALSE(Near(At(Mid(448), Mid(10)), red, 8));
    MouseMove(Mid(448), Mid(10));
    const int left = Px(438), right = Px(458) - 1, bottom = Px(20) - 1;
    for (POINT p : {POINT{left, 0}, POINT{right, 0}, POINT{left, bottom}, POINT{right, bottom}})
        EXPECT_TRUE(Near(At(p.x, p.y), red, 1)) << p.x << "," << p.y;
    EXPECT_FALSE(Near(At(left - 1, Px(10)), red, 8));
    EXPECT_FALSE(Near(At(Px(448), bottom + 1), red, 8));
}

// Tab, Tab, Tab reaches the status circle: a light ring round it, at least two pixels wide,
// clear of its picture and round (nothing at the corners of its box). Shift+Tab goes back.
TEST_F(WindowTest, TheFocusRingIsVisibleAndRoundAndShiftTabGoesBack) {
    const Rgb before = At(Mid(229), Px(62));
    for (int i = 0; i < 3; ++i) Key(SDLK_TAB);
    ASSERT_NE(window_->Manager().GetFocus(), nullptr);
    ASSERT_EQ(window_->Manager().GetFocus()->GetName(), L"repairbtn");
    // The ring's top, two layout units below the circle's box top at 61.
    const Rgb white{0xFF, 0xFF, 0xFF};
    int lit = 0;
    for (int y = Px(60); y < Px(64); ++y) lit += Near(At(Mid(229), y), white, 40);
    EXPECT_GE(lit, 2);
    EXPECT_FALSE(Near(before, white, 40));
    // The box's corner stays as it was; so does the picture inside the ring.
    EXPECT_FALSE(Near(At(Px(165), Px(62)), white, 40));
    EXPECT_FALSE(Near(At(Mid(229), Px(70)), white, 40));
    Key(SDLK_TAB, false, KMOD_LSHIFT);
    EXPECT_EQ(window_->Manager().GetFocus()->GetName(), L"closebtn");
}

// The status circle's tooltip, coming from the background: shown after a rest, and not over
// the line below the circle.
TEST_F(WindowTest, TheCirclesTooltipLeavesItsLineUncovered) {
    window_->Manager().SetToolTip(L"status-bg", L"点击修复：重新写入全部解码器文件\nC:\\Users");
    MouseMove(Mid(60), Mid(150));
    MouseMove(Mid(229), Mid(126));
    auto shown = [&] { return Hwnd()->ToolTip() && Hwnd()->ToolTip()->IsShown(); };
    ASSERT_TRUE(PumpUntil(shown));
    int wx = 0, wy = 0, tx = 0, ty = 0, tw = 0, th = 0;
    SDL_GetWindowPosition(Hwnd()->SdlWindow(), &wx, &wy);
    SDL_GetWindowPosition(Hwnd()->ToolTip()->Window(), &tx, &ty);
    SDL_GetWindowSize(Hwnd()->ToolTip()->Window(), &tw, &th);
    const RECT tip{tx, ty, tx + tw, ty + th};
    const RECT line{wx + Px(129), wy + Px(220), wx + Px(329), wy + Px(250)};
    EXPECT_TRUE(toolkit::IsEmpty(toolkit::Intersect(tip, line)))
        << tip.left << "," << tip.top << " " << tw << "x" << th;
}

#ifdef TEST_WINDOW_PICTURES_2X
// At factor 2 the logo and the background are the pictures drawn for it, each device pixel
// its own (not 1x pictures blown up).
TEST_F(WindowTest, PicturesAreTheOnesDrawnForTheFactor) {
    SDL_Surface* background = LoadPicture(134, L"PNG2X");
    SDL_Surface* logo = LoadPicture(139, L"PNG2X");
    ASSERT_TRUE(background && logo);
    ASSERT_EQ(logo->w, 36);
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, background->w, background->h, 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(expected, nullptr, 0xFF000000);
    SDL_BlitSurface(background, nullptr, expected, nullptr);
    SDL_Rect at{20, 16, 36, 36};
    SDL_BlitSurface(logo, nullptr, expected, &at);
    int mismatches = 0;
    for (int y = 10; y < 58; ++y)
        for (int x = 12; x < 58; ++x)
            if (!Near(At(x, y), PixelOf(expected, x, y), 4)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(background);
    SDL_FreeSurface(logo);
}
#endif

}  // namespace
