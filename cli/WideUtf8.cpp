/*
 * Converts ANSI text to UTF-8 through UTF-16, handing back the input unchanged when it is empty or
 * can't be measured.
 */
#include "WideUtf8.h"

#include "windows.h"

std::string AnsiToUtf8(const std::string& text) {
    if (text.empty()) return text;
    const int length = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (count <= 0) return text;
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, &wide[0], count);
    return WideToUtf8(wide);
}
