// Reads a resource of a module as a byte range, for the decoders.
#pragma once

#include <cstddef>
#include <string>

#include "windows.h"

namespace toolkit {

struct Bytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
    explicit operator bool() const { return data != nullptr && size > 0; }
};

// The resource `number` of `type` (compared without case) in `module`; empty when missing.
Bytes ResourceBytes(HINSTANCE module, int number, LPCWSTR type);
// Same, with the number written in decimal as the layout writes it ("134"); empty when the
// text isn't a number between 1 and 65535.
Bytes ResourceBytes(HINSTANCE module, const std::wstring& number, const std::wstring& type);

}  // namespace toolkit
