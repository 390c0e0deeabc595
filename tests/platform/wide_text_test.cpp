// Code page 936 to wide text.
#include <gtest/gtest.h>

#include <string>

#include "windows.h"

namespace {

std::wstring Convert(const std::string& bytes, DWORD flags = 0) {
    WCHAR out[64] = {};
    const int n =
        MultiByteToWideChar(CP_GBK, flags, bytes.data(), static_cast<int>(bytes.size()), out, 64);
    return std::wstring(out, n > 0 ? n : 0);
}

TEST(WideTextTest, ConvertsCodePage936AndMarksInvalidBytes) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"Rpl/Codecs/cook.dll", L"Rpl/Codecs/cook.dll"},
        {"\xD6\xD0\xCE\xC4.dll", L"\x4E2D\x6587.dll"},  // 中文.dll
        {"a\xFF"
         "b",
         L"a\xFFFD"
         L"b"},                                           // not a lead byte
        {"a\x81", L"a\xFFFD"},                            // lead byte cut off by the end
        {"\xD6\xD0\xFF\xCE\xC4", L"\x4E2D\xFFFD\x6587"},  // the rest stays intact
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.bytes), c.wide) << c.bytes;
}

TEST(WideTextTest, CountsStrictModeAndBufferLimits) {
    // -1 converts and counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(Convert("a\xFF", MB_ERR_INVALID_CHARS), L"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

    WCHAR small[2] = {L'x', L'y'};
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "abc", 3, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], L'x');  // nothing written on failure

    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
