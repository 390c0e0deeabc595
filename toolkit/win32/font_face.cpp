#include "font_face.h"

#include <map>
#include <mutex>
#include <vector>

namespace toolkit {
namespace {

// Common Chinese characters: a face that draws these draws the layout's texts.
constexpr wchar_t kProbe[] = L"修复还原完成天前使用帮助支持我们播放器插件";

// Faces with the Chinese glyphs that Windows and Wine prefixes usually have, in the order
// they are preferred; the first ones look most like the layout's face.
constexpr const wchar_t* kKnownFaces[] = {
    L"Microsoft YaHei",
    L"Microsoft YaHei UI",
    L"DengXian",
    L"SimHei",
    L"SimSun",
    L"NSimSun",
    L"Microsoft JhengHei",
    L"PMingLiU",
    L"WenQuanYi Micro Hei",
    L"Noto Sans CJK SC",
    L"Source Han Sans SC",
    L"Droid Sans Fallback",
    L"WenQuanYi Zen Hei",
    L"AR PL UMing CN",
};

// Whether `face`, asked for in `charset`, is a face of that name that has every glyph.
bool HasGlyphs(HDC dc, const std::wstring& face, BYTE charset) {
    LOGFONTW logFont{};
    logFont.lfHeight = -16;
    logFont.lfCharSet = charset;
    lstrcpynW(logFont.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&logFont);
    if (!font) return false;
    HGDIOBJ previous = SelectObject(dc, font);
    bool ok = false;
    wchar_t got[LF_FACESIZE] = {};
    // GDI answers some face for any name: only the one asked for counts.
    if (GetTextFaceW(dc, LF_FACESIZE, got) > 0 && lstrcmpiW(got, face.c_str()) == 0) {
        const int n = static_cast<int>(sizeof(kProbe) / sizeof(kProbe[0])) - 1;
        std::vector<WORD> glyphs(static_cast<size_t>(n));
        if (GetGlyphIndicesW(dc, kProbe, n, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) ==
            static_cast<DWORD>(n)) {
            ok = true;
            for (WORD g : glyphs) ok = ok && g != 0xFFFF;
        }
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    return ok;
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM out) {
    auto* faces = reinterpret_cast<std::vector<std::wstring>*>(out);
    // Vertical faces ("@SimSun") and bitmap faces draw no horizontal text here.
    if (font->lfFaceName[0] != L'@' && (type & TRUETYPE_FONTTYPE))
        faces->push_back(font->lfFaceName);
    return 1;
}

std::vector<std::wstring> FacesFor(HDC dc, BYTE charset) {
    std::vector<std::wstring> faces;
    LOGFONTW query{};
    query.lfCharSet = charset;
    EnumFontFamiliesExW(dc, &query, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    return faces;
}

FaceChoice Choose(const std::wstring& wanted) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return {wanted, DEFAULT_CHARSET};
    FaceChoice choice{wanted, DEFAULT_CHARSET};
    bool found = HasGlyphs(dc, wanted, DEFAULT_CHARSET);
    for (const wchar_t* known : kKnownFaces) {
        if (found) break;
        if (HasGlyphs(dc, known, GB2312_CHARSET)) choice = {known, GB2312_CHARSET}, found = true;
    }
    for (BYTE charset : {BYTE(GB2312_CHARSET), BYTE(CHINESEBIG5_CHARSET), BYTE(SHIFTJIS_CHARSET)}) {
        if (found) break;
        for (const std::wstring& face : FacesFor(dc, charset)) {
            if (!HasGlyphs(dc, face, charset)) continue;
            choice = {face, charset};
            found = true;
            break;
        }
    }
    DeleteDC(dc);
    return choice;
}

}  // namespace

FaceChoice ChooseFace(const std::wstring& wanted) {
    static std::mutex mutex;
    static std::map<std::wstring, FaceChoice> chosen;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = chosen.find(wanted);
    if (it == chosen.end()) it = chosen.emplace(wanted, Choose(wanted)).first;
    return it->second;
}

}  // namespace toolkit
