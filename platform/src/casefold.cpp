/*
 * Matches file names regardless of case by decoding UTF-8 to code points, upper-casing each one
 * and comparing the results. Bytes that fit no sequence are kept as values above Unicode, so they
 * match only the same byte. NamesMatch tries plain equality first and folds both names only when
 * that fails.
 */
#include "casefold.h"

#include <locale.h>
#include <wctype.h>

namespace platform {
namespace {

locale_t UnicodeLocale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t Fold(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    locale_t locale = UnicodeLocale();
    // Without that locale only ASCII letters are folded.
    if (!locale) return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

}  // namespace

std::u32string FoldName(const std::string& utf8) {
    std::u32string folded;
    folded.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        char32_t code = length == 1   ? c
                        : length == 2 ? (c & 0x1F)
                        : length == 3 ? (c & 0x0F)
                                      : (c & 0x07);
        bool valid = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Keep a stray byte distinct from every character: mark it above Unicode.
            folded += static_cast<char32_t>(0x110000 + c);
            // Step one byte only, so what follows a broken lead is still read: E4 41 gives
            // 0x1100E4, then 'A'.
            ++i;
            continue;
        }
        folded += Fold(code);
        i += length;
    }
    return folded;
}

bool NamesMatch(const std::string& a, const std::string& b) {
    return a == b || FoldName(a) == FoldName(b);
}

}  // namespace platform
