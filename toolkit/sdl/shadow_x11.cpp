/*
 * Draws a soft drop shadow in a 32-bit X11 window of its own that trails an SDL window. Create
 * makes that window and calls Follow, which maps or unmaps it, has Paint rebuild the pixels when
 * the size has changed, and stacks it just below the owner's frame. The painted size, placed
 * position and mapped flag record what the server was last told, and Follow compares against them.
 * The X connection is the one SDL opened, so SDL's video must still be up when a Shadow is
 * destroyed.
 */
#include "shadow_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace toolkit {

// The display and owner are borrowed from SDL; the window, colormap and pixmap belong to the
// Shadow, whose destructor frees them. This struct frees nothing itself, so Create must clean up
// by hand if it fails before a Shadow exists.
struct Shadow::X11 {
    Display* display = nullptr;
    ::Window owner = 0;
    ::Window window = 0;
    Colormap colormap = 0;
    Pixmap pixmap = 0;
};

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    // SDL reads the version to learn which struct layout the caller was built with, so it must be
    // filled in before the query.
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

// The top-level window the window manager framed `window` in (or `window` itself).
::Window TopLevel(Display* display, ::Window window) {
    // Climbs until the parent is the root: with client in frame in root, the frame is returned. If
    // a query fails, the last window reached is the answer.
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// Xlib's default handler ends the process on a protocol error; this one lets it pass.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int ShadowAlpha(double distance, int size, int darkness) {
    if (size <= 0 || distance < 0 || distance >= size) return 0;
    const double left = 1.0 - distance / size;
    // With size 10 and darkness 100, a distance of 5 leaves 0.5, and 100 × 0.25 + 0.5 = 25.5 is
    // cut to 25. The added half rounds to the nearest step.
    return static_cast<int>(darkness * left * left + 0.5);
}

bool Shadow::CompositorRunning(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, &info)) return false;
    Display* display = info.info.x11.display;
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display));
    const Atom atom = XInternAtom(display, name, False);
    return XGetSelectionOwner(display, atom) != None;
}

std::unique_ptr<Shadow> Shadow::Create(SDL_Window* owner, const ShadowStyle& style) {
    if (style.size <= 0 || !CompositorRunning(owner)) return nullptr;
    SDL_SysWMinfo info;
    if (!X11Info(owner, &info)) return nullptr;
    auto x11 = std::make_unique<X11>();
    x11->display = info.info.x11.display;
    x11->owner = info.info.x11.window;
    Display* display = x11->display;
    const int screen = DefaultScreen(display);
    XVisualInfo visual;
    // Only a visual of depth 32 gives the window an alpha channel; without one there is no shadow.
    if (!XMatchVisualInfo(display, screen, 32, TrueColor, &visual)) return nullptr;
    const ::Window root = RootWindow(display, screen);
    // A window whose visual differs from its parent's needs a colormap for that visual and an
    // explicit border pixel, or the server refuses it with BadMatch.
    x11->colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no frame, no focus, not in any task list
    attributes.colormap = x11->colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    // X doesn't allow a window of zero size, so it starts at 1 × 1 and unmapped; Follow gives it
    // its real size.
    x11->window =
        XCreateWindow(display, root, 0, 0, 1, 1, 0, 32, InputOutput, visual.visual,
                      CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    if (!x11->window) {
        XFreeColormap(display, x11->colormap);
        return nullptr;
    }
    // An empty input shape: every click goes through to what lies beneath.
    XShapeCombineRectangles(display, x11->window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XStoreName(display, x11->window, "shadow");
    std::unique_ptr<Shadow> shadow(new Shadow(owner, style, std::move(x11)));
    shadow->Follow();
    return shadow;
}

Shadow::Shadow(SDL_Window* owner, const ShadowStyle& style, std::unique_ptr<X11> x11)
    : owner_(owner), style_(style), x11_(std::move(x11)) {}

Shadow::~Shadow() {
    Display* display = x11_->display;
    // The flush at the end matters: these requests sit in Xlib's buffer, and the shadow could
    // linger on screen until something else sent them.
    XDestroyWindow(display, x11_->window);
    if (x11_->pixmap) XFreePixmap(display, x11_->pixmap);
    XFreeColormap(display, x11_->colormap);
    XFlush(display);
}

void Shadow::Paint(int width, int height) {
    Display* display = x11_->display;
    const int s = style_.size;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    // With a size of 10 and a width of 120, columns 10 to 109 lie under the owner. Column 9 and
    // column 110 are both 0.5 away from it, and column 0 is 9.5 away.
    const int innerRight = width - s, innerBottom = height - s;
    for (int y = 0; y < height; ++y) {
        // How far the pixel's centre lies outside the window, along each axis.
        const double dy = y < s ? s - y - 0.5 : (y >= innerBottom ? y - innerBottom + 0.5 : 0);
        for (int x = 0; x < width; ++x) {
            const double dx = x < s ? s - x - 0.5 : (x >= innerRight ? x - innerRight + 0.5 : 0);
            if (dx == 0 && dy == 0) continue;  // under the window itself: clear
            // Beyond a corner the distance is to the corner: the shadow's corners are round.
            const uint32_t a = ShadowAlpha(std::hypot(dx, dy), s, style_.darkness);
            // Premultiplied, as the compositor expects of an ARGB window.
            const uint32_t r = ((style_.color >> 16) & 0xFF) * a / 255;
            const uint32_t g = ((style_.color >> 8) & 0xFF) * a / 255;
            const uint32_t b = (style_.color & 0xFF) * a / 255;
            // A colour byte of 200 at alpha 51 is stored as 200 × 51 / 255 = 40.
            pixels[static_cast<size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    // The old pixmap may still be the window's background; the server keeps its contents until the
    // background is replaced below.
    if (x11_->pixmap) XFreePixmap(display, x11_->pixmap);
    x11_->pixmap = XCreatePixmap(display, x11_->window, width, height, 32);
    XImage* image = XCreateImage(display, nullptr, 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    if (image) {
        GC gc = XCreateGC(display, x11_->pixmap, 0, nullptr);
        XPutImage(display, x11_->pixmap, gc, image, 0, 0, 0, 0, width, height);
        XFreeGC(display, gc);
        image->data = nullptr;  // the vector owns the pixels
        XDestroyImage(image);
    }
    // As the window's background the server redraws it by itself on every expose.
    XSetWindowBackgroundPixmap(display, x11_->window, x11_->pixmap);
    // Setting a background doesn't change what is already on screen; clearing the window does.
    XClearWindow(display, x11_->window);
    paintedWidth_ = width;
    paintedHeight_ = height;
}

void Shadow::Follow(bool onlyIfMoved) {
    Display* display = x11_->display;
    const Uint32 flags = SDL_GetWindowFlags(owner_);
    const bool visible = (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED) &&
                         !(flags & SDL_WINDOW_HIDDEN);
    if (!visible) {
        // The painted size is kept while hidden, so showing the owner again at the same size needs
        // no repaint.
        if (mapped_) XUnmapWindow(display, x11_->window);
        mapped_ = false;
        XFlush(display);
        return;
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(owner_, &x, &y);
    ::Window child = 0;
    XTranslateCoordinates(display, x11_->owner, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    SDL_GetWindowSize(owner_, &w, &h);
    const int s = style_.size;
    const int width = w + 2 * s, height = h + 2 * s;
    const bool repaint = width != paintedWidth_ || height != paintedHeight_;
    // The mapped check lets a hidden shadow come back even at its old place. Without `onlyIfMoved`
    // the request is always sent, which also restores the stacking order.
    if (onlyIfMoved && mapped_ && !repaint && x == placedX_ && y == placedY_) return;
    if (repaint) Paint(width, height);
    placedX_ = x;
    placedY_ = y;
    XWindowChanges changes{};
    // The margin is taken off before the style's offset is added: an owner at 100 with size 10 and
    // offset 4 puts the shadow at 94.
    changes.x = x - s + style_.offset.x;
    changes.y = y - s + style_.offset.y;
    changes.width = width;
    changes.height = height;
    // X accepts only a true sibling here. The shadow is a child of the root, so it is stacked
    // against the owner's outermost frame, not the client window inside it.
    changes.sibling = TopLevel(display, x11_->owner);
    changes.stack_mode = Below;
    if (!mapped_) XMapWindow(display, x11_->window);
    mapped_ = true;
    // A window manager may re-frame the window at any time; a stacking request against a
    // frame that is gone must not end the program, so its error is dropped.
    XSync(display, False);
    // The sync before this lets errors from earlier requests reach the usual handler. The handler
    // is process-wide, so it is swapped for this one request only.
    auto previous = XSetErrorHandler(IgnoreError);
    XConfigureWindow(display, x11_->window,
                     CWX | CWY | CWWidth | CWHeight | CWSibling | CWStackMode, &changes);
    // Errors arrive asynchronously; waiting for the server here makes sure they come while
    // IgnoreError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
}

}  // namespace toolkit
