/*
 * Makes Xlib calls on the display and window SDL already holds, which GetX11 fetches; when it
 * fails, the functions taking an SDL window return without effect. A manager drag is the longest
 * path: BeginX11ManagerDrag checks that a live manager supports it, gives up the pointer grab,
 * sends the request and queues a made-up release. IsX11LeftRelease later tells a real release from
 * that one, and CancelX11ManagerDrag ends a drag whose release was lost. Xlib buffers requests,
 * hence the XFlush after those that expect no reply.
 */
#include "x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace toolkit {
namespace {

constexpr long kCancelManagerDrag = 11;  // _NET_WM_MOVERESIZE_CANCEL
constexpr long kFromApplication = 1;     // the request's source: a normal application

struct X11 {
    Display* display = nullptr;
    Window window = 0;
};

// Both handles stay SDL's: callers must not close or destroy them.
bool GetX11(SDL_Window* window, X11* out) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // must be filled in before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out->display = info.info.x11.display;
    out->window = info.info.x11.window;
    return out->display != nullptr;
}

// Xlib's default handler ends the process on an error such as BadWindow; this one lets a query on
// a vanished window simply fail.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The window named by a window property of `owner` (0 when none, or `owner` is gone).
Window WindowProperty(Display* display, Window owner, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    // Xlib returns format 32 items as longs, also where a long has 64 bits, so the data can be
    // read as a Window. The type and count tests reject a property of another shape.
    if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        found = *reinterpret_cast<Window*>(data);
    // Data can be returned even when the tests above reject it, so it is freed on either path.
    if (data) XFree(data);
    return found;
}

bool RootSupports(Display* display, Atom wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The length counts 32-bit units, so up to 4096 atoms are read.
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

// A window manager runs (its check window names itself, so a manager that has gone and
// left its property behind doesn't count) and it moves windows on request.
bool ManagerMovesWindows(Display* display, Atom moveResize) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window manager = WindowProperty(display, DefaultRootWindow(display), check);
    if (!manager) return false;
    // Errors of earlier requests arrive now, while the previous handler is still installed. The
    // handler is process-wide, so it is swapped for as short a time as possible.
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreError);
    const bool alive = WindowProperty(display, manager, check) == manager;
    // Draws in any error of the query before the previous handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return alive && RootSupports(display, moveResize);
}

// Serves both the start of a drag and its cancelling. The message goes to the root window with the
// substructure masks, because that is where a window manager listens; `x11.window` only names the
// window meant.
void SendMoveResize(const X11& x11, long x, long y, long direction) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x11.window;
    e.xclient.message_type = XInternAtom(x11.display, "_NET_WM_MOVERESIZE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = x;
    e.xclient.data.l[1] = y;
    e.xclient.data.l[2] = direction;
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = kFromApplication;
    XSendEvent(x11.display, DefaultRootWindow(x11.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

void EnableX11Threads() { XInitThreads(); }

void SetX11WindowClass(SDL_Window* window, const std::string& className) {
    X11 x11;
    if (className.empty() || !GetX11(window, &x11)) return;
    // XClassHint takes writable strings, hence the copy. The server gets its own, so the buffer
    // can go when the function returns.
    std::vector<char> name(className.begin(), className.end());
    name.push_back('\0');
    XClassHint hint;
    hint.res_name = name.data();
    hint.res_class = name.data();
    XSetClassHint(x11.display, x11.window, &hint);
    XFlush(x11.display);
}

bool BeginX11ManagerDrag(SDL_Window* window, SDL_Point anchor, ManagerDrag what) {
    X11 x11;
    if (!GetX11(window, &x11)) return false;
    const Atom moveResize = XInternAtom(x11.display, "_NET_WM_MOVERESIZE", False);
    if (!ManagerMovesWindows(x11.display, moveResize)) return false;

    // The window manager takes the pointer with a grab of its own, which our press's
    // implicit grab would refuse.
    XUngrabPointer(x11.display, CurrentTime);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    // XQueryPointer also gives False when the pointer is on another screen, which is treated like
    // a released button.
    if (!XQueryPointer(x11.display, x11.window, &root, &child, &rootX, &rootY, &x, &y, &buttons) ||
        !(buttons & Button1Mask)) {
        XFlush(x11.display);
        return false;  // released already: a manager told to move now would never stop
    }
    // The anchor is the press, not the pointer's present place, so the pixels travelled before the
    // drag began still count. ManagerDrag's values are the message's direction numbers, so a cast
    // is enough.
    SendMoveResize(x11, anchor.x, anchor.y, static_cast<long>(what));

    // From here on the release goes to the window manager, so SDL would go on believing
    // the button held and drop the next press as a repeat. A release of our own, queued
    // first, sets it straight; it is marked sent so that it isn't taken for the real one.
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.send_event = True;
    release.xbutton.display = x11.display;
    release.xbutton.window = x11.window;
    release.xbutton.root = root;
    release.xbutton.time = CurrentTime;
    release.xbutton.x = x;
    release.xbutton.y = y;
    release.xbutton.x_root = rootX;
    release.xbutton.y_root = rootY;
    release.xbutton.state = buttons;
    release.xbutton.button = Button1;
    release.xbutton.same_screen = True;
    // Goes to the head of the display's queue, ahead of events already waiting there.
    XPutBackEvent(x11.display, &release);
    XFlush(x11.display);
    return true;
}

bool SetX11CornerCursor(SDL_Window* window, long hitCode) {
    unsigned shape = 0;
    switch (hitCode) {
        case 13:  // HTTOPLEFT
            shape = XC_top_left_corner;
            break;
        case 14:  // HTTOPRIGHT
            shape = XC_top_right_corner;
            break;
        case 16:  // HTBOTTOMLEFT
            shape = XC_bottom_left_corner;
            break;
        case 17:  // HTBOTTOMRIGHT
            shape = XC_bottom_right_corner;
            break;
        default:
            return false;
    }
    X11 x11;
    if (!GetX11(window, &x11)) return false;
    // One cursor of each shape for the process; the server keeps them.
    static std::map<std::pair<Display*, unsigned>, Cursor> cursors;
    // A new key gets a zero cursor, which is what the next line tests; later calls find the one
    // already made.
    Cursor& cursor = cursors[{x11.display, shape}];
    if (!cursor) cursor = XCreateFontCursor(x11.display, shape);
    XDefineCursor(x11.display, x11.window, cursor);
    XFlush(x11.display);
    return true;
}

void CancelX11ManagerDrag(SDL_Window* window) {
    X11 x11;
    if (!GetX11(window, &x11)) return;
    SendMoveResize(x11, 0, 0, kCancelManagerDrag);
    XFlush(x11.display);
}

// SDL delivers SDL_SYSWMEVENT only once it has been enabled with SDL_EventState; until then this
// stays false.
bool IsX11LeftRelease(const SDL_Event& e, SDL_Window* window) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    X11 x11;
    // The `send_event` test is what rejects the release BeginX11ManagerDrag queued.
    return x.type == ButtonRelease && !x.xbutton.send_event && x.xbutton.button == Button1 &&
           GetX11(window, &x11) && x.xbutton.window == x11.window;
}

bool MoveUnmappedX11Window(SDL_Window* window, int x, int y) {
    X11 x11;
    if (!GetX11(window, &x11)) return false;
    XMoveWindow(x11.display, x11.window, x, y);
    XFlush(x11.display);
    return true;
}

bool SetX11WindowIcon(SDL_Window* window, const SDL_Surface* argb) {
    X11 x11;
    // An ARGB8888 pixel already has the value the property wants, so nothing is converted. On
    // false, SetWindowIconFromModule falls back to SDL.
    if (!argb || argb->format->format != SDL_PIXELFORMAT_ARGB8888 || !GetX11(window, &x11))
        return false;
    constexpr int kBandRows = 16;
    const Atom icon = XInternAtom(x11.display, "_NET_WM_ICON", False);
    std::vector<unsigned long> band;
    // Room for the first band, the only one that also carries width and height: for 256 columns 2
    // + 256 × 16 = 4098 longs, about 32 KB where a long has 8 bytes.
    band.reserve(2 + static_cast<size_t>(argb->w) * kBandRows);
    band.push_back(static_cast<unsigned long>(argb->w));
    band.push_back(static_cast<unsigned long>(argb->h));
    int mode = PropModeReplace;
    for (int top = 0; top < argb->h; top += kBandRows) {
        // The last band may be short: 40 rows go as 16, 16 and 8.
        for (int y = top; y < std::min(argb->h, top + kBandRows); ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
            // Each 32-bit pixel widens to a long here, as Xlib expects for format 32.
            band.insert(band.end(), row, row + argb->w);
        }
        XChangeProperty(x11.display, x11.window, icon, XA_CARDINAL, 32, mode,
                        reinterpret_cast<const unsigned char*>(band.data()),
                        static_cast<int>(band.size()));
        // The first band replaces an old icon and the later ones extend it; replacing each time
        // would leave only the last rows. Clearing keeps the capacity, so one allocation serves
        // the whole picture.
        mode = PropModeAppend;
        band.clear();
    }
    XFlush(x11.display);
    return true;
}

bool X11LeftButtonHeld(SDL_Window* window) {
    X11 x11;
    if (!GetX11(window, &x11)) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    return XQueryPointer(x11.display, x11.window, &root, &child, &rootX, &rootY, &x, &y,
                         &buttons) &&
           (buttons & Button1Mask);
}

// `out` must not be null. Off X11 it is left untouched; with the pointer on another screen the
// result is false although `out` has been written.
bool X11PointerOnScreen(SDL_Window* window, SDL_Point* out) {
    X11 x11;
    if (!GetX11(window, &x11)) return false;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int buttons = 0;
    return XQueryPointer(x11.display, x11.window, &root, &child, &out->x, &out->y, &x, &y,
                         &buttons);
}

}  // namespace toolkit
