// The value syntax of layout attributes: numbers, lists, booleans, colours and image
// descriptors, plus the UTF-8 conversions the reader needs.
#pragma once

#include <string>
#include <utility>

#include "windows.h"

namespace toolkit {

// A picture as the layout names it: res and restype ("134", "png").
using PictureName = std::pair<std::wstring, std::wstring>;

// A picture and the parts of it to draw. Empty `res` means no picture.
struct ImageDescriptor {
    std::wstring res;
    std::wstring restype;
    bool hasSource = false;
    RECT source{};  // inside the picture
    bool hasDest = false;
    RECT dest{};  // relative to the control's top-left corner

    bool IsEmpty() const { return res.empty(); }
};

// A decimal integer; text that isn't one reads as 0.
int ParseInt(const std::wstring& text);
// Up to four comma-separated integers; missing parts are 0.
RECT ParseRect(const std::wstring& text);
SIZE ParseSize(const std::wstring& text);
POINT ParsePoint(const std::wstring& text);
// True only for exactly "true".
bool ParseBool(const std::wstring& text);
// Hex digits after an optional '#': 0xAARRGGBB; six digits leave alpha 0.
DWORD ParseColor(const std::wstring& text);
// key='value' items separated by spaces: res, restype, source, dest. Unknown keys and empty
// values are ignored; reading stops at the first item that isn't key='value'.
ImageDescriptor ParseImage(const std::wstring& text);

// The key a driver keeps a decoded picture under: its resource type (matched without case,
// as resource types are) and name.
std::wstring PictureKey(const std::wstring& res, const std::wstring& restype);

// Invalid UTF-8 sequences become U+FFFD.
std::wstring Utf8ToWide(const char* text, size_t length);
std::wstring Utf8ToWide(const char* text);
std::string WideToUtf8(const std::wstring& text);

// Small rectangle helpers.
inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }
bool Intersect(const RECT& a, const RECT& b, RECT* out);  // false when empty
// The overlap of a and b as it falls: empty (IsEmpty) when they don't meet.
inline RECT Intersect(const RECT& a, const RECT& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}
inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The smallest rectangle holding a and b; an empty one adds nothing.
inline RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
inline bool Contains(const RECT& r, POINT pt) {
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

}  // namespace toolkit
