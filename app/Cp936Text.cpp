#include "Cp936Text.h"

#include <cstring>
#include <vector>

#include "windows.h"

namespace {
constexpr UINT kCodePage936 = 936;  // Simplified Chinese (GBK); windows.h has no name for it
}  // namespace

std::wstring Cp936ToWide(const std::string& text) {
    const int length = static_cast<int>(std::strlen(text.c_str()));
    if (length == 0) return std::wstring();
    // A byte gives at most one wide character, so this buffer always suffices.
    std::vector<WCHAR> wide(static_cast<size_t>(length));
    const int count =
        MultiByteToWideChar(kCodePage936, 0, text.c_str(), length, wide.data(), length);
    return std::wstring(wide.data(), static_cast<size_t>(count > 0 ? count : 0));
}
