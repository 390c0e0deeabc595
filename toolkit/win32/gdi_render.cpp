#include "gdi_render.h"

#include <algorithm>
#include <cwctype>

#include "picture_cache.h"
#include "wic_decode.h"

namespace toolkit {
namespace {

std::wstring PictureKey(const std::wstring& res, const std::wstring& restype) {
    std::wstring key;
    for (wchar_t c : restype) key += static_cast<wchar_t>(std::towlower(c));
    return key + L":" + res;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

GdiRender::GdiRender(HINSTANCE module) : module_(module) {}

GdiRender::~GdiRender() {
    FreeFonts();
    for (auto& [key, picture] : pictures_)
        if (picture.bitmap) DeleteObject(picture.bitmap);
    for (auto& [key, animation] : animations_)
        if (animation.frame.bitmap) DeleteObject(animation.frame.bitmap);
    if (dc_) {
        SelectObject(dc_, initialBitmap_);
        DeleteDC(dc_);
    }
    if (buffer_) DeleteObject(buffer_);
    if (source_) DeleteDC(source_);
}

GdiRender::Bitmap GdiRender::MakeBitmap(int cx, int cy) {
    Bitmap made;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    made.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!made.bitmap) return Bitmap();
    made.pixels = static_cast<uint32_t*>(bits);
    made.size = {cx, cy};
    return made;
}

bool GdiRender::Resize(int cx, int cy) {
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
    if (buffer_ && size_.cx >= cx && size_.cy >= cy) return true;
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        source_ = CreateCompatibleDC(nullptr);
        if (!dc_ || !source_) return false;
        SetBkMode(dc_, TRANSPARENT);
    }
    Bitmap buffer = MakeBitmap(std::max<int>(cx, size_.cx), std::max<int>(cy, size_.cy));
    if (!buffer.bitmap) return false;
    HGDIOBJ previous = SelectObject(dc_, buffer.bitmap);
    if (!initialBitmap_) initialBitmap_ = previous;
    if (buffer_) DeleteObject(buffer_);
    buffer_ = buffer.bitmap;
    pixels_ = buffer.pixels;
    size_ = buffer.size;
    return true;
}

void GdiRender::BeginPaint(const RECT& rect) {
    paint_ = rect;
    painting_ = true;
    if (!dc_) return;
    // What lies under the root's background: opaque black, as an empty window shows.
    SelectClipRgn(dc_, nullptr);
    FillRect(dc_, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void GdiRender::EndPaint() {
    painting_ = false;
    if (dc_) {
        SelectClipRgn(dc_, nullptr);
        GdiFlush();
    }
}

bool GdiRender::ClipTo(const RECT& clip) {
    const RECT r = painting_ ? Intersect(clip, paint_) : clip;
    if (!dc_ || IsEmpty(r)) return false;
    HRGN region = CreateRectRgnIndirect(&r);
    SelectClipRgn(dc_, region);
    DeleteObject(region);
    return true;
}

// ---- Fonts and text ----------------------------------------------------------------------

void GdiRender::FreeFonts() {
    for (HFONT font : fonts_)
        if (font) DeleteObject(font);
    fonts_.clear();
}

void GdiRender::SetFonts(const std::vector<TFontInfo>& fonts) {
    FreeFonts();
    fontInfo_ = fonts;
    fonts_.assign(fonts.size(), nullptr);
}

HFONT GdiRender::Font(int index) {
    if (index < 0 || static_cast<size_t>(index) >= fonts_.size()) return nullptr;
    HFONT& font = fonts_[static_cast<size_t>(index)];
    if (font) return font;
    const TFontInfo& info = fontInfo_[static_cast<size_t>(index)];
    LOGFONTW logFont{};
    // A negative height asks for the character height, which is what the layout gives.
    logFont.lfHeight = -std::max(1, info.size);
    // A face without a bold weight is emboldened by GDI itself.
    logFont.lfWeight = info.bold ? FW_BOLD : FW_NORMAL;
    // The system picks a face with the Chinese glyphs when the named one is missing.
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(logFont.lfFaceName, info.face.c_str(), LF_FACESIZE);
    font = CreateFontIndirectW(&logFont);
    return font;
}

int GdiRender::GetFontLineHeight(int font) {
    HFONT f = Font(font);
    HDC dc = dc_ ? dc_ : source_;
    if (f && dc) {
        HGDIOBJ previous = SelectObject(dc, f);
        TEXTMETRICW metrics{};
        const BOOL ok = GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        if (ok) return metrics.tmHeight;
    }
    if (font >= 0 && static_cast<size_t>(font) < fontInfo_.size())
        return fontInfo_[static_cast<size_t>(font)].size;
    return 12;
}

void GdiRender::DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect,
                         UINT format, const RECT& clip) {
    if (text.empty() || IsEmpty(rect)) return;
    HFONT f = Font(font);
    // Text never leaves its rectangle: a text too long for its label is cut at the edges.
    if (!f || !ClipTo(Intersect(clip, rect))) return;
    HGDIOBJ previous = SelectObject(dc_, f);
    // Text takes the colour's red, green and blue; its alpha is not applied.
    SetTextColor(dc_, RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    RECT r = rect;
    // The layout's texts are shown as written: no '&' mnemonics.
    ::DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX);
    SelectObject(dc_, previous);
}

// ---- Pictures -----------------------------------------------------------------------------

const GdiRender::Bitmap& GdiRender::FindPicture(const std::wstring& res,
                                                const std::wstring& restype) {
    const std::wstring key = PictureKey(res, restype);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return it->second;
    Bitmap bitmap;
    if (PictureCache::Picture image = PictureCache::Instance().Find(module_, {res, restype})) {
        bitmap = MakeBitmap(image->width, image->height);
        if (bitmap.bitmap) std::copy(image->pixels.begin(), image->pixels.end(), bitmap.pixels);
    }
    return pictures_.emplace(key, bitmap).first->second;
}

bool GdiRender::GetImageSize(const std::wstring& res, const std::wstring& restype, SIZE* size) {
    const Bitmap& picture = FindPicture(res, restype);
    if (!picture.bitmap) return false;
    if (size) *size = picture.size;
    return true;
}

void GdiRender::Blend(const Bitmap& bitmap, const RECT& source, const RECT& dest,
                      const RECT& clip) {
    if (!bitmap.bitmap || IsEmpty(source) || IsEmpty(dest) || !ClipTo(clip)) return;
    HGDIOBJ previous = SelectObject(source_, bitmap.bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source_,
               source.left, source.top, source.right - source.left, source.bottom - source.top,
               blend);
    SelectObject(source_, previous);
}

void GdiRender::DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                          const RECT& dest, const RECT& clip) {
    Blend(FindPicture(res, restype), source, dest, clip);
}

// ---- Animations ---------------------------------------------------------------------------

GdiRender::Animation& GdiRender::FindAnimation(const std::wstring& res,
                                               const std::wstring& restype) {
    const std::wstring key = PictureKey(res, restype);
    auto it = animations_.find(key);
    if (it != animations_.end()) return it->second;
    // The frame list comes from the file's own blocks; frames are decoded and composed one
    // at a time as they are shown, so a window doesn't pay for animations it never shows.
    Animation animation;
    const void* data = nullptr;
    size_t size = 0;
    GifInfo info;
    if (ResourceData(module_, {res, restype}, &data, &size) &&
        ReadGifInfo(static_cast<const unsigned char*>(data), size, &info) && !info.frames.empty() &&
        info.width > 0 && info.height > 0) {
        GifFrameDecoder decoder = MakeGifFrameDecoder(data, size, info);
        animation.composer = std::make_unique<GifComposer>(std::move(info), std::move(decoder));
    }
    return animations_.emplace(key, std::move(animation)).first->second;
}

int GdiRender::GetAnimationFrameCount(const std::wstring& res, const std::wstring& restype) {
    const Animation& animation = FindAnimation(res, restype);
    return animation.composer ? static_cast<int>(animation.composer->Info().frames.size()) : 0;
}

int GdiRender::GetAnimationFrameDelay(const std::wstring& res, const std::wstring& restype,
                                      int frame) {
    const Animation& animation = FindAnimation(res, restype);
    if (!animation.composer || frame < 0 ||
        static_cast<size_t>(frame) >= animation.composer->Info().frames.size())
        return 100;
    return animation.composer->Info().frames[static_cast<size_t>(frame)].delayMs;
}

void GdiRender::DrawAnimationFrame(const std::wstring& res, const std::wstring& restype, int frame,
                                   const RECT& dest, const RECT& clip) {
    Animation& animation = FindAnimation(res, restype);
    if (!animation.composer || frame < 0 || IsEmpty(dest)) return;
    const GifInfo& info = animation.composer->Info();
    if (!animation.frame.bitmap) {
        animation.frame = MakeBitmap(info.width, info.height);
        if (!animation.frame.bitmap) return;
    }
    if (animation.composed != frame) {
        const uint32_t* pixels = animation.composer->Frame(frame);
        if (!pixels) return;
        GdiFlush();
        std::copy(pixels, pixels + static_cast<size_t>(info.width) * info.height,
                  animation.frame.pixels);
        animation.composed = frame;
    }
    Blend(animation.frame, RECT{0, 0, info.width, info.height}, dest, clip);
}

}  // namespace toolkit
