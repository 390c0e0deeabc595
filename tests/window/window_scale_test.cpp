// The real window at scale factor 2 (GDK_SCALE=2) on SDL's off-screen driver: twice as many
// pixels each way, the pictures drawn for factor 2, and the same places and hit tests in
// layout units as at 1.
#define TEST_WINDOW_SCALE "2"
#include "test_window.h"

namespace {

constexpr int kScale = 2;

TEST_F(WindowTest, IsTwiceTheLayoutsSize) {
    ASSERT_STREQ(std::getenv("GDK_SCALE"), "2");
    int w = 0, h = 0;
    SDL_GetWindowSize(Hwnd()->window, &w, &h);
    EXPECT_EQ(w, 458 * kScale);
    EXPECT_EQ(h, 358 * kScale);
    EXPECT_EQ(Screen()->w, 458 * kScale);
    const SIZE client = window_->Manager().GetClientSize();
    EXPECT_EQ(client.cx, 458);
    EXPECT_EQ(client.cy, 358);
}

// The controls of the layout keep their places in layout units, and the pointer finds each
// at twice its place on the screen.
TEST_F(WindowTest, ControlTableAtTwiceTheSize) {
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
        // The pointer on the screen at the middle of its place, and just inside its corner
        // (clear of the sizing border).
        const int cx = (pos.left + pos.right) / 2, cy = (pos.top + pos.bottom) / 2;
        MouseMove(cx * kScale + 1, cy * kScale + 1);
        EXPECT_EQ(manager.GetHot(), row.button ? control : nullptr);
        EXPECT_EQ(Hwnd()->cursor, row.button ? UICursor::Hand : UICursor::Arrow);
    }
    // The border keeps its four layout pixels: eight on the screen.
    MouseMove(2 * 200, 7);
    EXPECT_EQ(Hwnd()->cursor, UICursor::SizeNS);
    MouseMove(2 * 200, 8);
    EXPECT_EQ(Hwnd()->cursor, UICursor::Arrow);
    // A click at twice the place of a button clicks it.
    Click(2 * 229, 2 * 126);
    EXPECT_EQ(window_->clicks, std::vector<std::wstring>{L"repairbtn"});
}

TEST_F(WindowTest, CloseButtonsHotRedSquareIs40By40) {
    const Rgb red{0xD1, 0x5A, 0x5A};
    EXPECT_FALSE(Near(At(2 * 448, 2 * 10), red, 8));
    MouseMove(2 * 448, 2 * 10);
    for (POINT p : {POINT{876, 0}, POINT{915, 0}, POINT{876, 39}, POINT{915, 39}, POINT{880, 30}})
        EXPECT_TRUE(Near(At(p.x, p.y), red, 1)) << p.x << "," << p.y;
    EXPECT_FALSE(Near(At(875, 20), red, 8));
    EXPECT_FALSE(Near(At(896, 40), red, 8));
}

// The logo and the background are the pictures drawn for factor 2, each device pixel its
// own (not 1x pictures blown up).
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

}  // namespace
