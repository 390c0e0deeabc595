/*
 * Converts the text of layout attributes into numbers, rectangles, colours and image descriptors,
 * and text between UTF-8 and wide strings. Rectangles, sizes and points go through ParseList,
 * which has ParseInt read each part; ParseImage cuts out quoted items and passes its rectangles to
 * ParseRect. Nothing here reports bad input: unreadable values become 0, false or an empty field,
 * and undecodable characters become U+FFFD. The functions keep no state between calls.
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
    // `<=` lets an empty last part count. "4,,7" with max 4 gives 4, 0, 7; then start is 5, past
    // the size of 4, and the loop ends.
    while (values.size() < max && start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos) comma = text.size();
        values.push_back(ParseInt(text.substr(start, comma - start)));
        start = comma + 1;
    }
    // Pads to exactly `max` entries, which lets the callers index without checking.
    values.resize(max, 0);
    return values;
}

}  // namespace

int ParseInt(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // Leading blanks are skipped and reading stops at the first character that isn't a digit, so
    // "12px" gives 12. Values too big for long long saturate, and the clamps below still catch
    // them: "3000000000" gives 2147483647.
    const long long value = std::wcstoll(begin, &end, 10);
    if (end == begin) return 0;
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
    // "#FF336699" gives 0xFF336699, and "#336699" gives 0x00336699. Text without hex digits gives
    // 0.
    return static_cast<DWORD>(std::wcstoul(p, nullptr, 16));
}

ImageDescriptor ParseImage(const std::wstring& text) {
    ImageDescriptor image;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == L' ') ++pos;
        if (pos >= text.size()) break;
        // For "res='134' restype='png'" eq is 3 and close is 8, so the key is "res", the value
        // "134", and reading resumes at 9. A blank before the '=' becomes part of the key, which
        // then matches nothing.
        const size_t eq = text.find(L'=', pos);
        // The bound is tested before the quote is read. Items read before a malformed one are
        // kept.
        if (eq == std::wstring::npos || eq + 1 >= text.size() || text[eq + 1] != L'\'') break;
        const size_t close = text.find(L'\'', eq + 2);
        if (close == std::wstring::npos) break;
        const std::wstring key = text.substr(pos, eq - pos);
        const std::wstring value = text.substr(eq + 2, close - eq - 2);
        pos = close + 1;
        // An empty value leaves the field alone, so source='' doesn't set hasSource.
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

std::wstring Utf8ToWide(const char* text, size_t length) {
    std::wstring out;
    // Enough for any input: a sequence never yields more wide units than it has bytes.
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        // The smallest code point that needs this many bytes; anything below it is an overlong
        // form and is refused, such as C0 80 for 0.
        char32_t min = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte with no lead, or a byte from F8 up: replaced alone, and decoding
            // resumes at the next byte.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        int n = 0;
        while (n < extra && i + 1 + n < length && (s[i + 1 + n] & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
            cp = (cp << 6) | (s[i + 1 + n] & 0x3F);
            ++n;
        }
        if (n < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips only the lead and the continuation bytes that matched, so the byte that broke
            // the sequence is read afresh: E2 82 41 gives U+FFFD, then "A".
            i += 1 + n;
            continue;
        }
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            // A 16-bit wchar_t (Windows) holds characters past U+FFFF as surrogate pairs.
            out.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
            // U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
            out.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
        i += 1 + extra;
    }
    return out;
}

std::wstring Utf8ToWide(const char* text) {
    return text ? Utf8ToWide(text, std::char_traits<char>::length(text)) : std::wstring();
}

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = static_cast<char32_t>(text[i]);
        const bool pair = sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF &&
                          i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        // A surrogate still here had no partner. UTF-8 can't carry it, so it is written as U+FFFD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC comes out as E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::wstring PictureKey(const std::wstring& res, const std::wstring& restype) {
    std::wstring key;
    // Only the type is folded: "134" with "PNG" gives "png:134", while `res` keeps its case.
    for (wchar_t c : restype) key += static_cast<wchar_t>(std::towlower(c));
    return key + L":" + res;
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that only share an edge don't overlap. `out` then gets all zeros, not the
    // inverted rectangle the two-argument form can return; it may be null.
    const bool nonEmpty = r.left < r.right && r.top < r.bottom;
    if (out) *out = nonEmpty ? r : RECT{0, 0, 0, 0};
    return nonEmpty;
}

}  // namespace toolkit
