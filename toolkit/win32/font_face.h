// Which installed face draws the layout's text. The layout names a Chinese face that a
// system in another language may not have (and a Wine prefix outside a Chinese locale
// rarely has): GDI would then pick a face of the system's own language and draw boxes.
#pragma once

#include <windows.h>

#include <string>

namespace toolkit {

struct FaceChoice {
    std::wstring face;
    BYTE charset = DEFAULT_CHARSET;
};

// The layout's face when the system has it with the Chinese glyphs; else a face the system
// has for the Chinese character sets (a list of the usual ones first, then whichever it
// enumerates) that has them; else the layout's face as it is, left to GDI's own linking.
// Worked out once per face and process.
FaceChoice ChooseFace(const std::wstring& wanted);

}  // namespace toolkit
