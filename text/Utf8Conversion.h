// Wide text (UTF-16 on Windows, UTF-32 on Linux) to UTF-8 and back.
//
// A lone surrogate, which a Windows file name or a Linux name of bytes that aren't UTF-8
// (platform/ gives those bytes lone surrogates) can hold, gets the three-byte form of its
// code point and comes back as it was, so a path that passes through UTF-8 reaches the file
// system unchanged; on screen it is no character either way. Bytes that aren't UTF-8 (a
// stray or missing continuation byte, an overlong form, a code point past U+10FFFF) become
// one U+FFFD for each bad sequence; so do wide values past U+10FFFF.
#pragma once

#include <cstddef>
#include <string>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const char* text, size_t length);
std::wstring Utf8ToWide(const std::string& text);
// A null text is empty.
std::wstring Utf8ToWide(const char* text);
