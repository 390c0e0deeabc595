// Finds the font file for a face name through fontconfig.
#pragma once

#include <string>

namespace toolkit {

struct FontFile {
    std::string path;
    int index = 0;          // face index inside a collection (.ttc)
    bool boldFace = false;  // the file's face is bold already (not one to embolden)
};

// Starts reading fontconfig's configuration and cache on another thread, so that the
// first lookup doesn't wait for it; the window does this while SDL connects to the display.
void WarmUpFontLookup();

// The best match for `face` in language `lang` (for example "zh-cn"), asking for a bold
// weight when `bold`. False only when fontconfig finds no font at all. Answers are remembered.
bool FindFontFile(const std::wstring& face, const char* lang, bool bold, FontFile* out);

}  // namespace toolkit
