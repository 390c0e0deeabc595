/*
 * Turns the desktop's scaling settings into one whole factor from 1 to 4 and picks the picture
 * resource that suits a given factor. DisplayScale settles the factor on its first call, from
 * GDK_SCALE or else over a short X connection of its own, and keeps it for the process.
 * ScaledPicture searches the module from the factor it is given downwards.
 */
#include "display_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "resource_bytes.h"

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
bool ParseFactor(const char* text, int* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing text rejects the value: "2" gives 2, while "1.5" and "2x" fail and leave the choice
    // to the dpi.
    if (*end != '\0' || value < 1) return false;
    *out = static_cast<int>(std::min<long>(value, kMaxDisplayScale));
    return true;
}

}  // namespace

int DisplayScaleFrom(const char* gdkScale, double xftDpi) {
    int scale = 1;
    if (ParseFactor(gdkScale, &scale)) return scale;
    // 192 dpi gives 2, 144 gives 1.5 and so 1, and 480 gives 5, held to 4. Limiting before the
    // cast keeps a huge dpi within int.
    if (xftDpi >= 96) scale = static_cast<int>(std::min<double>(xftDpi / 96, kMaxDisplayScale));
    return std::max(1, scale);
}

int DisplayScale() {
    static std::once_flag once;
    static int scale = 1;
    std::call_once(once, [] {
        const char* gdk = std::getenv("GDK_SCALE");
        int factor = 1;
        // The server is asked only when the environment doesn't say.
        scale = ParseFactor(gdk, &factor) ? factor : DisplayScaleFrom(nullptr, ReadXftDpi());
    });
    return scale;
}

std::wstring ScaledPictureType(const std::wstring& restype, int factor) {
    return factor <= 1 ? restype : restype + std::to_wstring(factor) + L"X";
}

PictureName ScaledPicture(HINSTANCE module, const PictureName& name, int scale, int* factor) {
    // At scale 3 this tries the 3X type, then 2X, and then returns the plain name without checking
    // that the module has it.
    for (int k = std::min(scale, kMaxDisplayScale); k > 1; --k) {
        const PictureName variant{name.first, ScaledPictureType(name.second, k)};
        if (ResourceBytes(module, variant.first, variant.second)) {
            if (factor) *factor = k;
            return variant;
        }
    }
    if (factor) *factor = 1;
    return name;
}

}  // namespace toolkit
