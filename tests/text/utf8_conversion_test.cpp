// Wide text and UTF-8 both ways, on 16-bit wchar_t (Windows, surrogate pairs) as on 32-bit
// (Linux): characters come back as they went, lone surrogates too, and bad bytes become
// U+FFFD, one for each bad sequence.
#include <string>

#include <gtest/gtest.h>

#include "Utf8Conversion.h"

namespace {

std::wstring Wide(std::initializer_list<unsigned> units) {
    std::wstring text;
    for (unsigned unit : units) text += static_cast<wchar_t>(unit);
    return text;
}

TEST(Utf8ConversionTest, TextAndLoneSurrogatesComeBackAsTheyWent) {
    struct {
        const char* what;
        std::wstring wide;
        std::string utf8;
    } const cases[] = {
        {"empty", L"", ""},
        {"ASCII, CJK and a full-width space", L"Sonvira 播放器　插件", "Sonvira 播放器　插件"},
        {"past U+FFFF (a surrogate pair on Windows)", L"a\U0001D11Eb", "a\xF0\x9D\x84\x9E" "b"},
        {"a lone high surrogate", Wide({'a', 0xD834}), "a\xED\xA0\xB4"},
        {"a high surrogate before a plain character", Wide({0xD834, 'b'}), "\xED\xA0\xB4" "b"},
        // What platform/ gives a byte of a Linux name that isn't UTF-8.
        {"a lone low surrogate", Wide({0xDCFF, 'x'}), "\xED\xB3\xBF" "x"},
        {"a low surrogate before a high one", Wide({0xDC00, 0xD800}), "\xED\xB0\x80\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
}

TEST(Utf8ConversionTest, BadBytesBecomeOneReplacementEach) {
    struct {
        const char* what;
        std::string utf8;
        std::wstring wide;
    } const cases[] = {
        {"a byte that starts nothing", "a\xFF" "b", L"a\uFFFDb"},
        {"a stray continuation byte", "\x80" "a", L"\uFFFDa"},
        {"a sequence cut short by the end", "b\xE6\x92", L"b\uFFFD"},
        {"a sequence cut short by a plain byte", "\xE6\x92" "c", L"\uFFFDc"},
        {"an overlong slash", "\xC0\xAF" "d", L"\uFFFDd"},
        {"an overlong NUL in three bytes", "\xE0\x80\x80", L"\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80" "e", L"\uFFFDe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
}

TEST(Utf8ConversionTest, LengthsNullsAndWideValuesPastUnicode) {
    EXPECT_EQ(Utf8ToWide("a\0b", 3), Wide({'a', 0, 'b'}));
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(Utf8ToWide("abc", 2), L"ab");
    if (sizeof(wchar_t) == 4) {
        // Only a 32-bit wchar_t can hold a value that no character has.
        EXPECT_EQ(WideToUtf8(Wide({0x110000, 'f'})), "\xEF\xBF\xBD" "f");
    }
}

}  // namespace
