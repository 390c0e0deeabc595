// Finds the font file for a face name through fontconfig.
#pragma once

#include <string>

namespace toolkit {

struct FontFile {
    std::string path;
    int index = 0;          // face index inside a collection (.ttc)
    bool boldFace = false;  // the file's face is bold already
};

// The best match for `face` in language `lang` (for example "zh-cn"), asking for a bold
// weight when `bold`. False only when fontconfig finds no font at all.
bool FindFontFile(const std::wstring& face, const char* lang, bool bold, FontFile* out);

}  // namespace toolkit
