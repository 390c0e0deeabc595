// Item names arrive as narrow text in code page 936 (Chinese Simplified); the window shows
// wide text.
#pragma once

#include <string>

// Converts `text` up to its first NUL. Bytes that are not valid code page 936 show as
// U+FFFD each; everything around them is kept. Touches no locale, so it is safe on any
// thread while others run.
std::wstring Cp936ToWide(const std::string& text);
