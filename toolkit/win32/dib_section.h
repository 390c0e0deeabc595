// The one kind of bitmap the driver draws into and blends from: 32 bits a pixel, top row
// first, its pixels in the process's memory.
#pragma once

#include <windows.h>

#include <cstdint>

namespace toolkit {

// A DIB section of cx × cy; null (and `pixels` untouched) when it can't be made.
inline HBITMAP MakeDibSection(int cx, int cy, uint32_t** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) *pixels = static_cast<uint32_t*>(bits);
    return bitmap;
}

}  // namespace toolkit
