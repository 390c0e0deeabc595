// The window tests' shared parts: a window on the real layout that records what it is told,
// pixels read back from its surface, and events pushed into its queue.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UIlib.h"

// The scale factor the suite's windows run at.
#ifndef TEST_WINDOW_SCALE
#define TEST_WINDOW_SCALE "1"
#endif
#include "native_window.h"
#include "UIResources.h"

// Both values lie in the range from WM_USER up, which Windows leaves to a program's own messages.
// HandleCustomMessage below is where they arrive.
constexpr UINT WM_TEST_PING = WM_USER + 7;
constexpr UINT WM_TEST_QUIT = WM_USER + 8;

// Overrides the base class's hooks so that a test can read afterwards, from the public vectors and
// counters, what the window was told. Nothing here resets them, so a test that looks at one stage
// only has to compare with the values before it.
class TestWindow : public WindowImplBase {
public:
    // The source is the layout's resource name, since GetLayoutKind answers LAYOUT_FROM_RESOURCES;
    // another layout can be tried by passing another string.
    explicit TestWindow(std::wstring source = L"133") : source_(std::move(source)) {}

    std::vector<std::wstring> clicks;
    std::vector<WPARAM> pings;
    int initCalls = 0, destroyCalls = 0, finalCalls = 0;

    CPaintManagerUI& Manager() { return m_PaintManager; }

protected:
    LPCWSTR GetWindowClassName() const override { return L"UIMainFrame"; }
    std::wstring GetLayoutSource() override { return source_; }
    UILayoutKind GetLayoutKind() const override { return LAYOUT_FROM_RESOURCES; }
    void InitWindow() override {
        ++initCalls;
        CenterWindow();
    }
    void Notify(TNotifyUI& msg) override {
        // Recorded before the base class gets the notification, so the click is listed whatever
        // the base then does with it.
        if (msg.sType == L"click" && msg.pSender) clicks.push_back(msg.pSender->GetName());
        WindowImplBase::Notify(msg);
    }
    // Posts a quit that stays in the queue after the window is gone; TearDown pumps once more
    // because of it.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override {
        ++destroyCalls;
        PostQuitMessage(0);
        handled = TRUE;
        return 0;
    }
    // Only the two test messages set `handled`; for others it keeps the value the caller gave it.
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM, BOOL& handled) override {
        if (message == WM_TEST_PING) {
            pings.push_back(wParam);
            handled = TRUE;
        } else if (message == WM_TEST_QUIT) {
            PostQuitMessage(0);
            handled = TRUE;
        }
        return 0;
    }
    void OnFinalMessage(HWND) override { ++finalCalls; }

private:
    std::wstring source_;
};

struct Rgb {
    int r, g, b;
};

inline Rgb PixelOf(SDL_Surface* s, int x, int y) {
    Uint32 raw = 0;
    // The pitch is the length of a row in bytes, padding included, so it can be more than width
    // times pixel size.
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    // Copies just the bytes of one pixel; `raw` starts at zero, so a narrower format leaves no
    // stray bits.
    std::memcpy(&raw, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return {r, g, b};
}

// The tolerance is inclusive and holds for each channel alone: with 8, a difference of 8 in all
// three passes, but 9 in one fails.
inline bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A picture of the executable's resources, decoded on its own for comparison.
inline SDL_Surface* LoadPicture(int number, LPCWSTR type = L"PNG") {
    toolkit::ResourceBytes bytes =
        toolkit::FindResourceBytes(CPaintManagerUI::GetResourceDll(), number, type);
    // Callers must check for null, which stands for a resource that was not found.
    if (!bytes) return nullptr;
    // The final 1 makes SDL_image close the stream itself; the stream reads the resource bytes in
    // place.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size)), 1);
    // Conversion makes a new surface, so the decoded one is freed here and the caller frees the
    // result.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

class WindowTest : public ::testing::Test {
protected:
    // Runs before the suite's first window exists, because the video driver and the factor are
    // picked up from the environment at start-up.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The HiDPI factor, read once by the first window; never the desktop's own.
        setenv("GDK_SCALE", TEST_WINDOW_SCALE, 1);
#ifdef TEST_WINDOW_DPI_SCALE
        setenv("GDK_DPI_SCALE", TEST_WINDOW_DPI_SCALE, 1);
#else
        unsetenv("GDK_DPI_SCALE");
#endif
        CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    }

    void SetUp() override {
        // Each test gets a new window, so its clicks and counts start empty. If Create fails, the
        // assertion ends SetUp and the test body is skipped.
        window_ = std::make_unique<TestWindow>();
        ASSERT_NE(window_->Create(nullptr, L"Sonvira", 0x96C80000, 0x00060000, 0, 0, 570, 380),
                  nullptr);
        window_->ShowWindow(true, true);
        Pump();
    }
    void TearDown() override {
        window_.reset();
        CPaintManagerUI::ProcessPendingMessages();  // drops a quit posted on the way out
    }

    void Pump() { CPaintManagerUI::ProcessPendingMessages(); }
    HWND Hwnd() { return window_->GetHWND(); }
    // The surface belongs to the window and must not be freed; it is fetched anew for each read
    // because a resize makes an old pointer invalid.
    SDL_Surface* Screen() { return SDL_GetWindowSurface(Hwnd()->SdlWindow()); }
    Rgb At(int x, int y) { return PixelOf(Screen(), x, y); }

    // SDL copies the event into its queue and returns 1 when it was added, 0 when a filter dropped
    // it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    // Coordinates are window pixels, not layout units, so tests at another factor convert them
    // first.
    void MouseMove(int x, int y, Uint32 buttons = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(Hwnd()->SdlWindow());
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
        Pump();
    }
    void MouseButton(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(Hwnd()->SdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
        Pump();
    }
    // The move comes first so that the control under the pointer is already hot when the press
    // arrives; each step is pumped before the next.
    void Click(int x, int y) {
        MouseMove(x, y);
        MouseButton(true, x, y);
        MouseButton(false, x, y);
    }
    // Sends the key press only, with no release. The modifiers travel in the event itself, as a
    // pushed event leaves SDL's own keyboard state alone.
    void Key(SDL_Keycode key, bool repeat = false, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(Hwnd()->SdlWindow());
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        Push(e);
        Pump();
    }
    // Pumps until `done` or a few seconds have passed (a loaded machine is slow).
    template <class Done>
    bool PumpUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the clock, so one that already holds returns true without
        // sleeping.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Pump();
        }
        return true;
    }

    // Copies the window's picture, to compare before and after a change.
    std::vector<Rgb> Snapshot(const RECT& r) {
        std::vector<Rgb> out;
        // Goes row by row with right and bottom exclusive; Changed relies on this order to turn an
        // index back into a place.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(At(x, y));
        return out;
    }
    // The bounds of the pixels that differ between two snapshots of `r`.
    static RECT Changed(const RECT& r, const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
        // Starts inside out, so the first differing pixel sets all four sides. For r = {10, 20,
        // 30, 40}, w is 20 and index 45 is x 15, y 22, giving {15, 22, 16, 23}. With no difference
        // the result stays inverted, left beyond right.
        RECT out{r.right, r.bottom, r.left, r.top};
        const int w = r.right - r.left;
        for (size_t i = 0; i < a.size(); ++i) {
            if (Near(a[i], b[i], 24)) continue;
            const LONG x = r.left + static_cast<LONG>(i % w), y = r.top + static_cast<LONG>(i / w);
            out = {std::min(out.left, x), std::min(out.top, y), std::max(out.right, x + 1),
                   std::max(out.bottom, y + 1)};
        }
        return out;
    }
    // The pixels a control's text covers: the window with and without it.
    RECT TextBounds(LPCWSTR name, Rgb* brightest = nullptr) {
        CControlUI* control = window_->Manager().FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        // EXPECT_NE reports but carries on, so this return keeps a missing control from being
        // dereferenced.
        if (!control) return {};
        const RECT pos = control->GetPos();
        const auto with = Snapshot(pos);
        // Kept as a copy of its own, since the control's text is cleared next and put back
        // afterwards.
        const std::wstring text = control->GetText();
        control->SetText(L"");
        // Lets the repaint happen before the second snapshot; without it both could show the same
        // picture.
        Pump();
        const auto without = Snapshot(pos);
        control->SetText(text.c_str());
        Pump();
        if (brightest) {
            *brightest = {0, 0, 0};
            // Looks at the whole area with the text shown, background included, and ranks by the
            // sum of the channels; on a tie the earlier pixel stays.
            for (const Rgb& p : with)
                if (p.r + p.g + p.b > brightest->r + brightest->g + brightest->b) *brightest = p;
        }
        return Changed(pos, with, without);
    }

    std::unique_ptr<TestWindow> window_;
};
