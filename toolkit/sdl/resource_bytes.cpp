/*
 * Locates a resource and returns a view of its bytes in the module, without copying; the text
 * overload parses the number and leaves the range check to the numeric one.
 */
#include <string>

#include "resource_bytes.h"

namespace toolkit {

Bytes ResourceBytes(HINSTANCE module, int number, LPCWSTR type) {
    if (number < 1 || number > 0xFFFF) return {};
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(module, found);
    if (!data || size == 0) return {};
    return {static_cast<const unsigned char*>(data), size};
}

Bytes ResourceBytes(HINSTANCE module, const std::wstring& number, const std::wstring& type) {
    // Five digits keep the value within 99999, so it can't overflow; "70000" parses but fails the
    // range check.
    if (number.empty() || number.size() > 5 || type.empty()) return {};
    int value = 0;
    for (wchar_t c : number) {
        if (c < L'0' || c > L'9') return {};
        value = value * 10 + (c - L'0');
    }
    return ResourceBytes(module, value, type.c_str());
}

}  // namespace toolkit
