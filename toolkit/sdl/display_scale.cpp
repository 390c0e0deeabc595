#include "display_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cstdlib>
#include <locale>
#include <mutex>
#include <sstream>

namespace toolkit {
namespace {

// Xft.dpi from the server's resource database, 0 when it has none (or there is no server).
double ReadXftDpi() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return 0;
    Display* x = XOpenDisplay(nullptr);
    if (!x) return 0;
    double dpi = 0;
    if (const char* resources = XResourceManagerString(x)) {
        XrmInitialize();
        XrmDatabase db = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        // The string in value belongs to the database, so it is parsed before the database is
        // destroyed.
        if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
            dpi = std::atof(value.addr);
        if (db) XrmDestroyDatabase(db);
    }
    XCloseDisplay(x);
    return dpi;
}

// A whole factor of 1 or more written in decimal.
bool ParseWholeFactor(const char* text, int* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1) return false;
    *out = static_cast<int>(std::min<long>(value, 16));
    return true;
}

// A positive number, written with a point whatever the locale.
bool ParsePositive(const char* text, double* out) {
    if (!text || !*text) return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value) || !(in >> std::ws).eof() || !(value > 0)) return false;
    *out = value;
    return true;
}

}  // namespace

ScaleFactor DisplayScaleFrom(const char* gdkScale, const char* gdkDpiScale, double xftDpi) {
    int whole = 1;
    double dpiScale = 1;
    const bool hasWhole = ParseWholeFactor(gdkScale, &whole);
    const bool hasDpi = ParsePositive(gdkDpiScale, &dpiScale);
    if (hasWhole || hasDpi) return ScaleFactor::FromValue(whole * dpiScale);
    if (xftDpi > 0) return ScaleFactor::ForDpi(xftDpi);
    return ScaleFactor();
}

ScaleFactor DisplayScale() {
    static std::once_flag once;
    static ScaleFactor scale;
    std::call_once(once, [] {
        const char* gdk = std::getenv("GDK_SCALE");
        const char* gdkDpi = std::getenv("GDK_DPI_SCALE");
        int whole = 1;
        double dpiScale = 1;
        // The server is asked only when the environment doesn't say.
        const bool told = ParseWholeFactor(gdk, &whole) || ParsePositive(gdkDpi, &dpiScale);
        scale = DisplayScaleFrom(gdk, gdkDpi, told ? 0 : ReadXftDpi());
    });
    return scale;
}

}  // namespace toolkit
