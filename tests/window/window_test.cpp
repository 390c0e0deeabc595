// The real window on SDL's off-screen driver: the layout from the executable's resources,
// drawn through the software renderer and read back from the window's surface; input and
// posted messages go through the same queue as on screen.
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "UIGif.h"
#include "UIResources.h"
#include "sdl_pictures.h"
#include "test_window.h"
#include "tooltip_window.h"

namespace {

TEST_F(WindowTest, TakesTheLayoutsSizeAndIsCentredBeforeShowing) {
    int w = 0, h = 0;
    SDL_GetWindowSize(Hwnd()->SdlWindow(), &w, &h);
    EXPECT_EQ(w, 458);
    EXPECT_EQ(h, 358);
    EXPECT_EQ(window_->initCalls, 1);
    SDL_Rect area;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
    int x = 0, y = 0;
    SDL_GetWindowPosition(Hwnd()->SdlWindow(), &x, &y);
    EXPECT_EQ(x, area.x + (area.w - 458) / 2);
    EXPECT_EQ(y, area.y + (area.h - 358) / 2);
    EXPECT_TRUE(SDL_GetWindowFlags(Hwnd()->SdlWindow()) & SDL_WINDOW_BORDERLESS);
}

TEST_F(WindowTest, ImageLandsOnItsDestRectangle) {
    // The logo (18 × 18 at 10,8) over the background, composed here on its own.
    SDL_Surface* expected =
        SDL_CreateRGBSurfaceWithFormat(0, 458, 358, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(expected, nullptr, 0xFF000000);
    SDL_Surface* background = LoadPicture(134);
    SDL_Surface* logo = LoadPicture(139);
    ASSERT_TRUE(background && logo);
    SDL_BlitSurface(background, nullptr, expected, nullptr);
    SDL_Rect at{10, 8, 18, 18};
    SDL_BlitSurface(logo, nullptr, expected, &at);
    int mismatches = 0;
    for (int y = 4; y < 30; ++y)
        for (int x = 6; x < 29; ++x)
            if (!Near(At(x, y), PixelOf(expected, x, y), 4)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // The footer image is scaled from 32 to 30 rows, so the notice row above stays clear.
    EXPECT_TRUE(Near(At(200, 320), PixelOf(expected, 200, 320), 4));
    SDL_FreeSurface(expected);
    SDL_FreeSurface(background);
    SDL_FreeSurface(logo);
}

TEST_F(WindowTest, CloseButtonTurnsRedWhenThePointerEnters) {
    const Rgb red{0xD1, 0x5A, 0x5A};
    EXPECT_FALSE(Near(At(440, 10), red, 8));
    MouseMove(448, 10);
    EXPECT_TRUE(Near(At(440, 10), red, 1));
    EXPECT_TRUE(Near(At(457, 19), red, 1));
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::Hand);
    // Pushed shows the same red square; leaving brings the normal image back.
    MouseButton(true, 448, 10);
    EXPECT_TRUE(Near(At(440, 10), red, 1));
    MouseMove(300, 150);
    MouseButton(false, 300, 150);
    EXPECT_FALSE(Near(At(440, 10), red, 8));
    EXPECT_TRUE(window_->clicks.empty());  // released outside: no click
}

TEST_F(WindowTest, TextColourAndAlignment) {
    Rgb brightest{};
    // The title: word-wrapped from the top left, 2 pixels in, in #B6E2E5.
    RECT title = TextBounds(L"title", &brightest);
    EXPECT_GE(title.left, 32);
    EXPECT_LE(title.left, 34);
    EXPECT_LE(title.top, 12);
    EXPECT_TRUE(Near(brightest, {0xB6, 0xE2, 0xE5}, 6));

    // Footer buttons: "help" left at the top, "support" right at the top, the site centred.
    RECT help = TextBounds(L"help");  // at 0,336 68 × 22, after two ideographic spaces
    EXPECT_GE(help.left, 20);
    EXPECT_LE(help.top, 340);
    RECT support = TextBounds(L"support");  // at 390,336, one ideographic space after
    EXPECT_LE(support.right, 458 - 9);
    EXPECT_GE(support.right, 458 - 14);
    EXPECT_LE(support.top, 340);
    RECT site = TextBounds(L"official-website", &brightest);  // at 165,331 128 × 27
    EXPECT_NEAR((site.left + site.right) / 2, 165 + 64, 2);
    EXPECT_NEAR((site.top + site.bottom) / 2, 331 + 13, 3);
    EXPECT_TRUE(Near(brightest, {0xB0, 0xD4, 0xEB}, 6));

    // A label stays centred vertically: the day count in the 48 × 30 "interval".
    RECT interval = TextBounds(L"interval");
    EXPECT_NEAR((interval.left + interval.right) / 2, 251 + 24, 2);
    EXPECT_NEAR((interval.top + interval.bottom) / 2, 220 + 15, 3);
}

TEST_F(WindowTest, AnimationPageShowsAndAdvancesItsFrames) {
    auto* tabs = static_cast<CTabLayoutUI*>(window_->Manager().FindControl(L"tab_status"));
    ASSERT_NE(tabs, nullptr);
    const RECT area{163, 60, 295, 192};
    const auto still = Snapshot(area);
    ASSERT_TRUE(tabs->SelectItem(4));
    Pump();
    const auto first = Snapshot(area);
    RECT changed = Changed(area, still, first);
    EXPECT_LT(changed.left, changed.right);  // the animation replaced the button
    EXPECT_GE(changed.left, area.left);
    EXPECT_LE(changed.right, area.right);
    // Frames of 30 ms: after a little while another one shows, later on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Pump();
        changed = Changed(area, first, Snapshot(area));
    } while (changed.left >= changed.right && std::chrono::steady_clock::now() < deadline);
    EXPECT_LT(changed.left, changed.right);
    EXPECT_GE(changed.top, area.top);
    EXPECT_LE(changed.bottom, area.bottom);
    // Back on a button page nothing animates: the picture holds still.
    ASSERT_TRUE(tabs->SelectItem(0));
    Pump();
    const auto back = Snapshot(area);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Pump();
    EXPECT_EQ(Changed(area, back, Snapshot(area)).left, area.right);
}

TEST_F(WindowTest, PressesOnTheBorderAndCaptionDontClick) {
    Click(448, 2);    // closebtn's top rows are the sizing border
    Click(456, 10);   // and so are its right columns
    Click(100, 150);  // the caption band (a label)
    EXPECT_TRUE(window_->clicks.empty());
    Click(448, 10);
    ASSERT_EQ(window_->clicks.size(), 1u);
    EXPECT_EQ(window_->clicks[0], L"closebtn");
    // The toolkit's default handling of closebtn closed the window.
    Pump();
    EXPECT_EQ(window_->destroyCalls, 1);
    EXPECT_EQ(window_->GetHWND(), nullptr);
}

// Without a window manager to hand the drag to, the window follows the pointer itself, but
// only once it has travelled past the threshold with the button held.
TEST_F(WindowTest, CaptionDragMovesTheWindowOnlyPastTheThreshold) {
    SDL_Window* sdl = Hwnd()->SdlWindow();
    SDL_SetWindowPosition(sdl, 200, 100);
    auto position = [sdl] {
        SDL_Point p{};
        SDL_GetWindowPosition(sdl, &p.x, &p.y);
        return std::make_pair(p.x, p.y);
    };
    const auto start = position();
    // Click and double click on the caption, with the pointer wandering in between.
    Click(100, 150);
    MouseMove(180, 200);
    Click(100, 150);
    Click(100, 150);
    MouseMove(40, 60);
    EXPECT_EQ(position(), start);

    MouseMove(100, 150);
    MouseButton(true, 100, 150);
    MouseMove(103, 147, SDL_BUTTON_LMASK);  // within the threshold
    EXPECT_EQ(position(), start);
    // The pointer keeps its place in the window while it moves: each point is the pointer
    // 6, 4 pixels further on the screen.
    for (int step = 1; step <= 10; ++step) MouseMove(100 + 6, 150 + 4, SDL_BUTTON_LMASK);
    const auto moved = std::make_pair(start.first + 60, start.second + 40);
    EXPECT_EQ(position(), moved);
    MouseButton(false, 106, 154);
    MouseMove(200, 200);
    EXPECT_EQ(position(), moved);

    // A release that went elsewhere (no button held any more) ends the drag too.
    MouseButton(true, 100, 150);
    MouseMove(120, 150, SDL_BUTTON_LMASK);
    MouseMove(150, 150);
    MouseMove(180, 150, SDL_BUTTON_LMASK);  // a motion with the button, but a new press is due
    const auto released = std::make_pair(moved.first + 20, moved.second);
    EXPECT_EQ(position(), released);
    EXPECT_TRUE(window_->clicks.empty());

    // A press on the border never moves the window.
    MouseButton(true, 1, 100);
    MouseMove(40, 100, SDL_BUTTON_LMASK);
    MouseButton(false, 40, 100);
    EXPECT_EQ(position(), released);
}

TEST_F(WindowTest, CursorFollowsWhatIsUnderThePointer) {
    MouseMove(229, 126);
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::Hand);  // the page button
    MouseMove(1, 100);
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::SizeWE);
    MouseMove(100, 356);
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::SizeNS);
    MouseMove(100, 150);
    EXPECT_EQ(Hwnd()->Cursor(), UICursor::Arrow);
}

TEST_F(WindowTest, FocusCueAfterTabGoneAfterAClick) {
    // minbtn (418,0 20 × 20) takes the focus first: a light ring along its edge.
    const Rgb before = At(427, 19);
    Key(SDLK_TAB);
    const Rgb ring = At(427, 19);
    EXPECT_GE(std::min({ring.r, ring.g, ring.b}), 190);
    EXPECT_FALSE(Near(ring, before, 24));
    // A click on the caption hides it, and no button clicked.
    Click(100, 150);
    EXPECT_TRUE(Near(At(427, 19), before, 2));
    EXPECT_TRUE(window_->clicks.empty());
    Key(SDLK_TAB);  // on to closebtn, with the cue again
    const Rgb closeRing = At(447, 19);
    EXPECT_GE(std::min({closeRing.r, closeRing.g, closeRing.b}), 190);
    EXPECT_TRUE(Near(At(427, 19), before, 2));
}

TEST_F(WindowTest, AHeldKeyClicksOnce) {
    for (int i = 0; i < 3; ++i) Key(SDLK_TAB);  // minbtn, closebtn, the page button
    Key(SDLK_RETURN);
    for (int i = 0; i < 20; ++i) Key(SDLK_RETURN, true);  // the keyboard's auto-repeat
    Key(SDLK_SPACE);
    for (int i = 0; i < 20; ++i) Key(SDLK_SPACE, true);
    EXPECT_EQ(window_->clicks, (std::vector<std::wstring>{L"repairbtn", L"repairbtn"}));
}

TEST_F(WindowTest, TooltipAfterARestGoneAfterLeaving) {
    MouseMove(300, 150);
    MouseMove(448, 10);
    auto shown = [&] { return Hwnd()->ToolTip() && Hwnd()->ToolTip()->IsShown(); };
    EXPECT_FALSE(shown());  // not at once
    ASSERT_TRUE(PumpUntil(shown));
    EXPECT_EQ(Hwnd()->ToolTip()->Text(), L"关闭");
    // Below the button, near it.
    int wx = 0, wy = 0, tx = 0, ty = 0;
    SDL_GetWindowPosition(Hwnd()->SdlWindow(), &wx, &wy);
    SDL_GetWindowPosition(Hwnd()->ToolTip()->Window(), &tx, &ty);
    EXPECT_GE(ty, wy + 20);
    EXPECT_LE(ty, wy + 40);
    MouseMove(300, 150);
    EXPECT_FALSE(shown());
}

// The day count in its 48-pixel label: bold, and whole however many digits it has.
TEST_F(WindowTest, DayCountShowsWholeInItsLabel) {
    CControlUI* interval = window_->Manager().FindControl(L"interval");
    ASSERT_NE(interval, nullptr);
    const RECT label = interval->GetPos();
    for (LPCWSTR count : {L"0", L"7", L"1000", L"12345", L"-3"}) {
        SCOPED_TRACE(std::string(count, count + std::wcslen(count)));
        interval->SetText(count);
        Pump();
        const RECT ink = TextBounds(L"interval");
        ASSERT_LT(ink.left, ink.right);
        // Clear of both edges: nothing was cut.
        EXPECT_GT(ink.left, label.left);
        EXPECT_LT(ink.right, label.right);
        EXPECT_GE(ink.bottom - ink.top, 10);  // still readable
    }
}

// A failure line with a long path keeps a readable size: the path gives way in its middle,
// nothing is cut at the label's edges, and the whole line is the label's tooltip.
TEST_F(WindowTest, ALongLineStaysReadable) {
    auto* progress = dynamic_cast<CTabLayoutUI*>(window_->Manager().FindControl(L"progress"));
    ASSERT_NE(progress, nullptr);
    progress->SelectItem(1);
    CControlUI* label = window_->Manager().FindControl(L"repair-progress");
    const std::wstring whole =
        L"修复失败：找不到 Wine 前缀 /home/someone/.var/app/com.usebottles.bottles/data/bottles/"
        L"bottles/a-player-with-a-long-name";
    label->SetText(whole.c_str());
    Pump();
    const RECT ink = TextBounds(L"repair-progress");
    const RECT pos = label->GetPos();
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GT(ink.left, pos.left);
    EXPECT_LT(ink.right, pos.right);
    EXPECT_GE(ink.bottom - ink.top, 9);  // glyphs of about 8 pixels were too small
    EXPECT_EQ(label->GetToolTip(), whole);
}

TEST_F(WindowTest, PostedMessagesFromAnyThreadReachTheWindowInOrder) {
    std::thread worker([hwnd = Hwnd()] {
        for (WPARAM i = 0; i < 100; ++i) PostMessageW(hwnd, WM_TEST_PING, i, 0);
    });
    worker.join();
    Pump();
    ASSERT_EQ(window_->pings.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(window_->pings[i], i);
    EXPECT_EQ(window_->PostMessageW(WM_TEST_PING, 1), TRUE);
    Pump();
    EXPECT_EQ(window_->pings.size(), 101u);
}

TEST_F(WindowTest, MessageLoopSleepsUntilWokenAndEndsOnQuit) {
    std::thread worker([hwnd = Hwnd()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(hwnd, WM_TEST_PING, 5, 0);
        PostMessageW(hwnd, WM_TEST_QUIT, 0, 0);
    });
    CPaintManagerUI::MessageLoop();
    worker.join();
    ASSERT_EQ(window_->pings.size(), 1u);
    EXPECT_NE(window_->GetHWND(), nullptr);  // WM_QUIT ends the loop, not the window
}

TEST_F(WindowTest, CloseRequestsDestroyTheWindowOnce) {
    struct Case {
        const char* name;
        SDL_Event event;
    };
    SDL_Event altF4{};
    altF4.type = SDL_KEYDOWN;
    altF4.key.keysym.sym = SDLK_F4;
    altF4.key.keysym.mod = KMOD_LALT;
    SDL_Event wmClose{};
    wmClose.type = SDL_WINDOWEVENT;
    wmClose.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event terminate{};  // what SDL makes of SIGTERM and SIGINT
    terminate.type = SDL_QUIT;
    for (Case c :
         {Case{"alt+f4", altF4}, Case{"window manager", wmClose}, Case{"terminate", terminate}}) {
        SCOPED_TRACE(c.name);
        if (!window_) SetUp();
        HWND hwnd = Hwnd();
        c.event.key.windowID = SDL_GetWindowID(hwnd->SdlWindow());  // same field for both
        c.event.window.windowID = SDL_GetWindowID(hwnd->SdlWindow());
        Push(c.event);
        CPaintManagerUI::MessageLoop();  // ends on the quit OnDestroy posts
        EXPECT_EQ(window_->destroyCalls, 1);
        EXPECT_EQ(window_->finalCalls, 1);
        EXPECT_EQ(window_->GetHWND(), nullptr);
        // The handle is dead now: posting to it fails, destroying it again does nothing.
        EXPECT_EQ(PostMessageW(hwnd, WM_TEST_PING, 0, 0), FALSE);
        EXPECT_EQ(DestroyWindow(hwnd), FALSE);
        EXPECT_EQ(ShowWindow(hwnd, SW_SHOWNORMAL), FALSE);
        window_.reset();
    }
}

TEST_F(WindowTest, MessageLoopWithoutAWindowReturns) {
    window_.reset();
    Pump();
    CPaintManagerUI::MessageLoop();  // would hang if it waited
    SUCCEED();
}

// The animations the window carries, at every scale, play frame for frame as the image
// decoder composes them on its own, round twice as the window loops them.
TEST(WindowAnimations, PlayAsTheImageDecoderComposesThem) {
    for (const wchar_t* type : {L"PNG", L"PNG2X", L"PNG3X"}) {
        for (int number : {142, 148}) {
            SCOPED_TRACE(std::to_string(number) + " " + toolkit::WideToUtf8(type));
            const toolkit::ResourceBytes gif =
                toolkit::FindResourceBytes(GetModuleHandleW(nullptr), number, type);
            ASSERT_TRUE(gif);
            IMG_Animation* decoded =
                IMG_LoadAnimation_RW(SDL_RWFromConstMem(gif.data, int(gif.size)), 1);
            ASSERT_NE(decoded, nullptr) << IMG_GetError();
            toolkit::GifInfo info;
            ASSERT_TRUE(toolkit::ReadGifInfo(gif.data, gif.size, &info));
            toolkit::GifComposer player(info,
                                        toolkit::MakeGifFrameDecoder(gif.data, gif.size, info));
            ASSERT_EQ(player.FrameCount(), decoded->count);
            int differing = 0;
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < decoded->count; ++i) {
                    SDL_Surface* expected =
                        SDL_ConvertSurfaceFormat(decoded->frames[i], SDL_PIXELFORMAT_ARGB8888, 0);
                    const uint32_t* shown = player.Frame(i);
                    bool same = expected && shown && info.width == expected->w &&
                                info.height == expected->h;
                    for (int y = 0; same && y < info.height; ++y)
                        same = std::memcmp(
                                   shown + size_t(y) * info.width,
                                   static_cast<const char*>(expected->pixels) + y * expected->pitch,
                                   size_t(info.width) * 4) == 0;
                    differing += !same;
                    SDL_FreeSurface(expected);
                }
            }
            EXPECT_EQ(differing, 0);
            IMG_FreeAnimation(decoded);
        }
    }
}

TEST(WindowLayoutFailure, ShowsTheErrorAndExitsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the toolkit runs helper threads
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");  // the box can't block a test run
    unsetenv("WAYLAND_DISPLAY");
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    EXPECT_EXIT(
        {
            TestWindow window(L"999");
            window.Create(nullptr, L"Sonvira", 0x96C80000, 0, 0, 0, 570, 380);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "layout can't be read: no layout resource \"999\"");
}

}  // namespace
