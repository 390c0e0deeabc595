// The drop shadow on a real X server (run through tests/support/run-in-x11): made only when
// a compositing manager holds _NET_WM_CM_S<screen>, then a click-through 32-bit window
// around the main one that follows it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "UIlib.h"
#include "native_window.h"
#include "shadow_x11.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

// Holds the compositing manager's selection, as a running compositor would.
class CompositorStandIn {
public:
    // Opens a connection of its own, apart from the one SDL uses. If that fails, display_ stays
    // null, the constructor and destructor do nothing more, and the test finds out through
    // display().
    CompositorStandIn() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        const ::Window root = DefaultRootWindow(display_);
        // A selection needs a window as its owner; this one is never mapped.
        owner_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
        char name[32];
        std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display_));
        // The selection is named per screen: on screen 0 it is _NET_WM_CM_S0.
        XSetSelectionOwner(display_, XInternAtom(display_, name, False), owner_, CurrentTime);
        // Waits until the server has handled the request, so that a query from another connection
        // made right afterwards already sees the owner.
        XSync(display_, False);
    }
    ~CompositorStandIn() {
        if (!display_) return;
        XDestroyWindow(display_, owner_);  // gives the selection up
        XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

private:
    Display* display_;
    ::Window owner_ = 0;
};

class ShadowWindow : public WindowImplBase {
protected:
    LPCWSTR GetWindowClassName() const override { return L"UIMainFrame"; }
    std::wstring GetLayoutSource() override { return L"133"; }
    UILayoutKind GetLayoutKind() const override { return LAYOUT_FROM_RESOURCES; }
};

// The top-level window named "shadow", or 0.
::Window FindShadow(Display* display) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    // Lists only the root's direct children. The shadow is override-redirect, so no window manager
    // puts it inside a frame and it stays in this list.
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, "shadow") == 0) found = children[i];
            // Xlib allocates each name, so it is freed whether or not it matched.
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// Dispatches messages, then asks `done`, up to 100 times with 10 ms between, so it gives up after
// about a second. The X server and a window manager answer asynchronously, so a single check right
// after a request could come too early.
template <class Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 100; ++i) {
        CPaintManagerUI::ProcessPendingMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ShadowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr)); }
    void Open() {
        window_ = std::make_unique<ShadowWindow>();
        ASSERT_NE(window_->Create(nullptr, L"Sonvira", 0x96C80000, 0x00060000, 0, 0, 570, 380),
                  nullptr);
        window_->CenterWindow();
        window_->ShowWindow(true, true);
        CPaintManagerUI::ProcessPendingMessages();
    }
    // Destroys the window, then dispatches what that left in the queue, so the next test starts
    // without it. Harmless after a test that has already reset window_.
    void TearDown() override {
        window_.reset();
        CPaintManagerUI::ProcessPendingMessages();
    }
    std::unique_ptr<ShadowWindow> window_;
};

TEST_F(ShadowTest, NoCompositorNoShadow) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run through tests/support/run-in-x11";
    Open();
    EXPECT_FALSE(toolkit::Shadow::CompositorRunning(window_->GetHWND()->SdlWindow()));
    EXPECT_EQ(window_->GetHWND()->DropShadow(), nullptr);
}

TEST_F(ShadowTest, WithCompositorAClickThroughShadowFollowsTheWindow) {
    CompositorStandIn compositor;
    Display* display = compositor.display();
    ASSERT_NE(display, nullptr);
    Open();
    ASSERT_NE(window_->GetHWND()->DropShadow(), nullptr);
    SDL_Window* sdl = window_->GetHWND()->SdlWindow();

    ::Window shadow = 0;
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    auto placed = [&] {
        SDL_GetWindowPosition(sdl, &x, &y);
        shadow = FindShadow(display);
        return shadow && XGetWindowAttributes(display, shadow, &attributes) &&
               attributes.map_state == IsViewable && attributes.x == x - 3 && attributes.y == y - 3;
    };
    ASSERT_TRUE(PumpUntil(placed))
        << "shadow at " << attributes.x << "," << attributes.y << ", window at " << x << "," << y;
    EXPECT_EQ(attributes.depth, 32);
    EXPECT_EQ(attributes.width, 458 + 6);
    EXPECT_EQ(attributes.height, 358 + 6);
    EXPECT_TRUE(attributes.override_redirect);

    // The pointer goes through: no input shape at all.
    int count = -1, ordering = 0;
    XRectangle* input = XShapeGetRectangles(display, shadow, ShapeInput, &count, &ordering);
    EXPECT_EQ(count, 0);
    if (input) XFree(input);

    // #333333, darkest at the edge and falling off softly outwards, with round corners, and
    // clear under the window.
    XImage* image = XGetImage(display, shadow, 0, 0, 464, 364, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long edge = XGetPixel(image, 2, 100), outer = XGetPixel(image, 0, 100);
    const unsigned alpha = toolkit::ShadowAlpha(0.5, 3, 150);
    EXPECT_EQ(edge >> 24, alpha);
    EXPECT_EQ((edge >> 16) & 0xFF, 0x33u * alpha / 255);
    EXPECT_LT(outer >> 24, edge >> 24);
    EXPECT_GT(outer >> 24, 0u);
    EXPECT_EQ(XGetPixel(image, 0, 0) >> 24, 0u);  // the corner's far end: rounded off
    EXPECT_LT(XGetPixel(image, 2, 2) >> 24, edge >> 24);
    EXPECT_EQ(XGetPixel(image, 100, 100) >> 24, 0u);
    XDestroyImage(image);

    // It follows a move made outside the program (the window manager's drag), and goes
    // away with the window.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info));
    const int oldX = x;
    XMoveWindow(display, info.info.x11.window, x + 40, y + 20);
    XSync(display, False);
    EXPECT_TRUE(PumpUntil([&] { return placed() && x == oldX + 40; }));
    ::ShowWindow(window_->GetHWND(), SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] {
        return XGetWindowAttributes(display, shadow, &attributes) &&
               attributes.map_state != IsViewable;
    }));
    window_.reset();
    CPaintManagerUI::ProcessPendingMessages();
    XSync(display, False);
    EXPECT_EQ(FindShadow(display), 0u);
}

TEST_F(ShadowTest, WindowTakesTheLargeImageOfTheIconGroup) {
    Open();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_->GetHWND()->SdlWindow(), &info));
    Display* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, info.info.x11.window,
                                 XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                 AnyPropertyType, &type, &format, &items, &remaining, &data),
              Success);
    ASSERT_GE(items, 2u);
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    EXPECT_EQ(values[0], 256u);
    EXPECT_EQ(values[1], 256u);
    EXPECT_EQ(items, 2u + 256u * 256u);
    XFree(data);
}

// The expected values fit 150 * (1 - d / 3)^2, rounded: at 1.5 that is 150 * 0.25 = 37.5, so 38,
// where a linear ramp would give 75. A reach of 0 and a negative distance, under the window, both
// give 0.
TEST(ShadowAlpha, DarkAtTheEdgeFallingOffSoftlyToItsReach) {
    EXPECT_EQ(toolkit::ShadowAlpha(0, 3, 150), 150);
    EXPECT_EQ(toolkit::ShadowAlpha(0.5, 3, 150), 104);
    EXPECT_EQ(toolkit::ShadowAlpha(1.5, 3, 150), 38);  // a quarter: soft, not a linear ramp
    EXPECT_EQ(toolkit::ShadowAlpha(2.5, 3, 150), 4);
    EXPECT_EQ(toolkit::ShadowAlpha(3, 3, 150), 0);
    EXPECT_EQ(toolkit::ShadowAlpha(0, 0, 150), 0);
    EXPECT_EQ(toolkit::ShadowAlpha(-1, 3, 150), 0);
}

}  // namespace
