/*
 * Turns the text of layout attributes into numbers, rectangles, colours and image descriptors, and
 * holds the picture key and rectangle overlap helpers. The parsers report no errors: text they
 * can't read ends as 0, false or a partly filled descriptor. Lists are cut at commas and go
 * through ParseInt, and ParseImage reuses ParseRect for its rectangles.
 */
#include "UIValues.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace toolkit {

namespace {

// Splits at commas; each part is read by ParseInt.
std::vector<int> ParseList(const std::wstring& text, size_t max) {
    std::vector<int> values;
    size_t start = 0;
    // `<=` lets an empty text or a trailing comma yield one last empty part; after the final part
    // `start` is size + 1, which ends the loop.
    while (values.size() < max && start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos) comma = text.size();
        values.push_back(ParseInt(text.substr(start, comma - start)));
        start = comma + 1;
    }
    // Callers index the result unchecked, so it must have `max` entries: "10,20" read for four
    // gives 10, 20, 0, 0.
    values.resize(max, 0);
    return values;
}

}  // namespace

int ParseInt(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // Leading white space is skipped and reading stops at the first character that isn't a digit,
    // so "12px" gives 12.
    const long long value = std::wcstoll(begin, &end, 10);
    if (end == begin) return 0;
    // Read as 64 bits so that large values are clamped, not wrapped: "3000000000" gives
    // 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int>(value);
}

RECT ParseRect(const std::wstring& text) {
    const std::vector<int> v = ParseList(text, 4);
    return RECT{v[0], v[1], v[2], v[3]};
}

SIZE ParseSize(const std::wstring& text) {
    const std::vector<int> v = ParseList(text, 2);
    return SIZE{v[0], v[1]};
}

POINT ParsePoint(const std::wstring& text) {
    const std::vector<int> v = ParseList(text, 2);
    return POINT{v[0], v[1]};
}

bool ParseBool(const std::wstring& text) { return text == L"true"; }

DWORD ParseColor(const std::wstring& text) {
    const wchar_t* p = text.c_str();
    if (*p == L'#') ++p;
    return static_cast<DWORD>(std::wcstoul(p, nullptr, 16));
}

ImageDescriptor ParseImage(const std::wstring& text) {
    ImageDescriptor image;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == L' ') ++pos;
        if (pos >= text.size()) break;
        const size_t eq = text.find(L'=', pos);
        // The quote must directly follow the equals sign. Items read before a malformed one are
        // kept.
        if (eq == std::wstring::npos || eq + 1 >= text.size() || text[eq + 1] != L'\'') break;
        const size_t close = text.find(L'\'', eq + 2);
        if (close == std::wstring::npos) break;
        const std::wstring key = text.substr(pos, eq - pos);
        // For res='134', `eq` is 3 and `close` is 8: three characters from index 5.
        const std::wstring value = text.substr(eq + 2, close - eq - 2);
        // Advanced before the empty-value check, whose `continue` would otherwise read the same
        // item forever.
        pos = close + 1;
        if (value.empty()) continue;
        if (key == L"res") {
            image.res = value;
        } else if (key == L"restype") {
            image.restype = value;
        } else if (key == L"source") {
            image.hasSource = true;
            image.source = ParseRect(value);
        } else if (key == L"dest") {
            image.hasDest = true;
            image.dest = ParseRect(value);
        }
    }
    return image;
}

std::wstring PictureKey(const std::wstring& res, const std::wstring& restype) {
    std::wstring key;
    // Only the type is folded: "PNG" and "134" give "png:134".
    for (wchar_t c : restype) key += static_cast<wchar_t>(std::towlower(c));
    return key + L":" + res;
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Strict comparisons, so rectangles that merely share an edge don't intersect.
    const bool nonEmpty = r.left < r.right && r.top < r.bottom;
    // `out` may be null, and may point at `a` or `b`, since the result is already computed.
    if (out) *out = nonEmpty ? r : RECT{0, 0, 0, 0};
    return nonEmpty;
}

}  // namespace toolkit
