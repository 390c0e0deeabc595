/*
 * Converts between wide text and UTF-8 one code point at a time, with Append and AppendWide as the
 * encoders. The width of wchar_t decides whether surrogate pairs are joined and split or code
 * points pass whole. AnsiToUtf8 goes through wide text and then WideToUtf8.
 */
#include "WideUtf8.h"

#include <cstdint>

#include "windows.h"

namespace {

// Each byte after the first carries six bits: U+20AC becomes E2 82 AC. Surrogates aren't filtered
// out, which is how a lone one gets its three bytes.
void Append(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWide(std::wstring& out, uint32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 | (c >> 10));
        out += static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
    } else {
        out += static_cast<wchar_t>(c);
    }
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i
                // skips the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        Append(out, c > 0x10FFFF ? 0xFFFD : c);
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = s[i];
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x06 ? 2
                              : (c >> 4) == 0x0E ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        // Checked before the loop reads ahead, so a sequence cut off by the end of the text is
        // invalid.
        bool valid = length > 0 && i + length <= text.size();
        // The mask drops the lead byte's length bits, leaving 0x1F, 0x0F or 0x07 for two, three or
        // four bytes.
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) {
            out += L'\xFFFD';
            // Only one byte is skipped, so decoding can resume at the very next lead byte.
            ++i;
            continue;
        }
        AppendWide(out, code);
        i += length;
    }
    return out;
}

std::string AnsiToUtf8(const std::string& text) {
    if (text.empty()) return text;
    const int length = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    // If the conversion fails, the text is returned as it came.
    if (count <= 0) return text;
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, &wide[0], count);
    return WideToUtf8(wide);
}
