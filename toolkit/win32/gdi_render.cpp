/*
 * Draws text, pictures, animation frames and the focus ring into an off-screen 32-bit buffer
 * through GDI. Resize makes the buffer and the two device contexts: dc_ draws into the buffer, and
 * source_ holds whichever bitmap is being blended from. Callers pass rectangles in layout units;
 * each drawing method converts them to device pixels, sets the clip with ClipTo and then draws,
 * between BeginPaint and EndPaint for a repaint. Fonts, pictures and resampled pictures are cached
 * by key. Code that touches bitmap memory directly calls GdiFlush first, since GDI may still have
 * batched drawing pending.
 */
#include "gdi_render.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "UIFocusRing.h"
#include "UIResources.h"
#include "dib_section.h"
#include "font_face.h"
#include "wic_decode.h"

namespace toolkit {

GdiRender::GdiRender(HINSTANCE module, ScaleFactor scale)
    : module_(module), scale_(scale), animations_(module, scale, MakeGifFrameDecoder) {}

// Each bitmap made by MakeBitmap is owned here and freed once, including the ones held in the
// animations' shown frames.
GdiRender::~GdiRender() {
    FreeFonts();
    for (auto& [key, picture] : pictures_)
        if (picture.bitmap) DeleteObject(picture.bitmap);
    for (auto& [key, picture] : scaled_)
        if (picture.bitmap) DeleteObject(picture.bitmap);
    animations_.ForEach([](auto& animation) {
        if (animation.shown.frame.bitmap) DeleteObject(animation.shown.frame.bitmap);
    });
    if (ring_.bitmap) DeleteObject(ring_.bitmap);
    if (dc_) {
        // A bitmap can't be deleted while a device context has it selected, so the original one
        // goes back in before buffer_ is deleted.
        SelectObject(dc_, initialBitmap_);
        DeleteDC(dc_);
    }
    if (buffer_) DeleteObject(buffer_);
    if (source_) DeleteDC(source_);
}

GdiRender::Bitmap GdiRender::MakeBitmap(int cx, int cy) {
    Bitmap made;
    made.bitmap = MakeDibSection(cx, cy, &made.pixels);
    // A null handle marks failure, and callers test it before touching pixels or size.
    if (!made.bitmap) return Bitmap();
    made.size = {cx, cy};
    return made;
}

bool GdiRender::Resize(int cx, int cy) {
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
    // The buffer only grows, in each direction separately: 300 × 200 followed by a request for 200
    // × 400 gives 300 × 400. A growing buffer starts afresh, without the old contents, so the
    // window has to be painted again.
    if (buffer_ && size_.cx >= cx && size_.cy >= cy) return true;
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        source_ = CreateCompatibleDC(nullptr);
        if (!dc_ || !source_) return false;
        SetBkMode(dc_, TRANSPARENT);
    }
    Bitmap buffer = MakeBitmap(std::max<int>(cx, size_.cx), std::max<int>(cy, size_.cy));
    if (!buffer.bitmap) return false;
    // The new bitmap is selected before the old one is deleted, because the old one is in use
    // until then. A failed allocation above leaves the old buffer in place.
    HGDIOBJ previous = SelectObject(dc_, buffer.bitmap);
    // Only the first selection returns the context's own bitmap; later ones return the previous
    // buffer. The destructor needs the first.
    if (!initialBitmap_) initialBitmap_ = previous;
    if (buffer_) DeleteObject(buffer_);
    buffer_ = buffer.bitmap;
    pixels_ = buffer.pixels;
    size_ = buffer.size;
    return true;
}

// The rectangle is in device pixels. Until EndPaint it also bounds each clip that ClipTo sets, so
// drawing can't spill outside the area being repainted.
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
        // Finishes batched drawing so that the buffer's memory holds the whole picture when it is
        // read through pixels_.
        GdiFlush();
    }
}

RECT GdiRender::Device(const RECT& r) const { return scale_.ToDevice(r); }

// Takes device pixels. On false the previous clip is still in force, so the caller must not draw.
bool GdiRender::ClipTo(const RECT& clip) {
    const RECT r = painting_ ? Intersect(clip, paint_) : clip;
    if (!dc_ || IsEmpty(r)) return false;
    HRGN region = CreateRectRgnIndirect(&r);
    SelectClipRgn(dc_, region);
    // SelectClipRgn works with a copy of the region, so this one can go at once.
    DeleteObject(region);
    return true;
}

// ---- Fonts and text ----------------------------------------------------------------------

void GdiRender::FreeFonts() {
    for (auto& [key, font] : fonts_)
        if (font) DeleteObject(font);
    fonts_.clear();
}

// Cached fonts are keyed by their index in the list, so they must go when the list changes;
// otherwise an index could still give the old face.
void GdiRender::SetFonts(const std::vector<TFontInfo>& fonts) {
    FreeFonts();
    fontInfo_ = fonts;
}

// The font at an index in the list, at size if that is positive and at the listed size otherwise.
// The cache owns the handle, so callers only select it and must deselect it before SetFonts frees
// it.
HFONT GdiRender::Font(int index, int size) {
    if (index < 0 || static_cast<size_t>(index) >= fontInfo_.size()) return nullptr;
    const TFontInfo& info = fontInfo_[static_cast<size_t>(index)];
    // At least 1, since GDI takes a height of 0 as a request for its default height.
    const int height = scale_.ToDevice(std::max(1, size > 0 ? size : info.size));
    // Keyed by device height, so sizes that come to the same height share one font. A font that
    // couldn't be made leaves a null entry, and the next call tries again.
    HFONT& font = fonts_[{index, height}];
    if (font) return font;
    LOGFONTW logFont{};
    // A negative height asks for the character height, which is what the layout gives.
    logFont.lfHeight = -height;
    // A face without a bold weight is emboldened by GDI itself.
    logFont.lfWeight = info.bold ? FW_BOLD : FW_NORMAL;
    // The layout's face, or one the system has with the glyphs where it hasn't that one.
    const FaceChoice face = ChooseFace(info.face);
    logFont.lfCharSet = face.charset;
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(logFont.lfFaceName, face.face.c_str(), LF_FACESIZE);
    font = CreateFontIndirectW(&logFont);
    return font;
}

// Measures the font at its listed size and converts the height to layout units. Without a font or
// a device context it falls back to the listed size, and to 12 for an index outside the list.
int GdiRender::GetFontLineHeight(int font) {
    HFONT f = Font(font, 0);
    HDC dc = dc_ ? dc_ : source_;
    if (f && dc) {
        HGDIOBJ previous = SelectObject(dc, f);
        TEXTMETRICW metrics{};
        const BOOL ok = GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        // The height travels in the cx member, only to use the size conversion.
        if (ok) return scale_.ToLayoutSize({metrics.tmHeight, 0}).cx;
    }
    if (font >= 0 && static_cast<size_t>(font) < fontInfo_.size())
        return fontInfo_[static_cast<size_t>(font)].size;
    return 12;
}

SIZE GdiRender::MeasureText(const std::wstring& text, int font, int size) {
    HFONT f = Font(font, size);
    // Text may be measured before the first paint; a 1 × 1 Resize then creates the device context.
    if (!f || text.empty() || (!dc_ && !Resize(1, 1))) return {0, 0};
    HGDIOBJ previous = SelectObject(dc_, f);
    SIZE extent{};
    const BOOL ok =
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc_, previous);
    if (!ok) return {0, 0};
    // Rounded up: what is measured to fit must fit at the device size too.
    return {scale_.ToLayoutCeil(extent.cx), scale_.ToLayoutCeil(extent.cy)};
}

void GdiRender::DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect,
                         UINT format, const RECT& clip, int size) {
    if (text.empty() || IsEmpty(rect)) return;
    HFONT f = Font(font, size);
    const RECT r = Device(rect);
    // Text never leaves its rectangle: a text too long for its label is cut at the edges.
    if (!f || !ClipTo(Intersect(Device(clip), r))) return;
    HGDIOBJ previous = SelectObject(dc_, f);
    // Text takes the colour's red, green and blue; its alpha is not applied.
    SetTextColor(dc_, RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
    RECT placed = r;
    // The layout's texts are shown as written: no '&' mnemonics.
    ::DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &placed, format | DT_NOPREFIX);
    SelectObject(dc_, previous);
}

void GdiRender::DrawFocusRing(const FocusRing& ring, const RECT& clip) {
    if (IsEmpty(ring.rect) || !source_ || !ClipTo(Device(clip))) return;
    // Drawn by the toolkit, as wide at every factor as the rest of the skin: the system's
    // dotted rectangle is one pixel wide whatever the scale.
    const RECT r = Device(ring.rect);
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    // The ring's bitmap is kept and made again only when its device size or roundness changes;
    // moving the ring reuses it.
    if (!ring_.bitmap || ring_.size.cx != cx || ring_.size.cy != cy || ringRound_ != ring.round) {
        if (ring_.bitmap) DeleteObject(ring_.bitmap);
        ring_ = MakeBitmap(cx, cy);
        if (!ring_.bitmap) return;
        ringRound_ = ring.round;
        GdiFlush();
        const std::vector<uint8_t> mask = FocusRingMask(cx, cy, ring.round, scale_);
        const uint32_t red = (kFocusRingColor >> 16) & 0xFF, green = (kFocusRingColor >> 8) & 0xFF,
                       blue = kFocusRingColor & 0xFF;
        for (size_t i = 0; i < mask.size(); ++i) {
            const uint32_t a = mask[i];  // premultiplied, as AlphaBlend takes it
            // Each channel is scaled by its coverage: at a = 128 a channel of 200 becomes 200 *
            // 128 / 255 = 100.
            ring_.pixels[i] =
                (a << 24) | ((red * a / 255) << 16) | ((green * a / 255) << 8) | (blue * a / 255);
        }
    }
    // Source and destination have the same size, so Blend draws ring_ directly. It must not reach
    // Scaled, whose cache goes by the bitmap's address and would return an old ring after a
    // redraw.
    Blend(ring_, {0, 0, cx, cy}, r);
}

// ---- Pictures -----------------------------------------------------------------------------

const GdiRender::Bitmap& GdiRender::FindPicture(const std::wstring& res,
                                                const std::wstring& restype) {
    // The key is the name asked for, not that of the variant found. A picture that is missing or
    // can't be made is stored as an empty Bitmap, so it is looked up only once.
    const std::wstring key = PictureKey(res, restype);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return it->second;
    Bitmap bitmap;
    int factor = 1;
    const PictureName variant = ScaledPicture(module_, {res, restype}, scale_, &factor);
    if (PictureCache::Picture image = SharedPictures().Find(module_, variant)) {
        bitmap = MakeBitmap(image->width, image->height);
        if (bitmap.bitmap) std::copy(image->pixels.begin(), image->pixels.end(), bitmap.pixels);
        // How many times larger than its layout size the variant is drawn; GetImageSize divides by
        // it and DrawImage multiplies by it.
        bitmap.factor = factor;
    }
    return pictures_.emplace(key, bitmap).first->second;
}

bool GdiRender::GetImageSize(const std::wstring& res, const std::wstring& restype, SIZE* size) {
    const Bitmap& picture = FindPicture(res, restype);
    if (!picture.bitmap) return false;
    // In layout units: a picture drawn for factor 2 is twice the size it stands for.
    if (size) *size = {picture.size.cx / picture.factor, picture.size.cy / picture.factor};
    return true;
}

// Bilinear, on premultiplied pixels: a picture drawn for another size, or a lower factor.
const GdiRender::Bitmap& GdiRender::Scaled(const Bitmap& bitmap, const RECT& source, SIZE size) {
    // The bitmap's address is part of the key, so a bitmap passed here must keep its place and its
    // pixels for as long as the entry lives. A failed allocation is cached too, as an empty
    // Bitmap.
    const ScaledKey key{&bitmap,       source.left, source.top, source.right,
                        source.bottom, size.cx,     size.cy};
    auto it = scaled_.find(key);
    if (it != scaled_.end()) return it->second;
    Bitmap made = MakeBitmap(size.cx, size.cy);
    if (made.bitmap) {
        GdiFlush();
        const double sx = double(source.right - source.left) / size.cx;
        const double sy = double(source.bottom - source.top) / size.cy;
        const LONG w = bitmap.size.cx;
        for (LONG y = 0; y < size.cy; ++y) {
            // Maps pixel centres to pixel centres. Enlarging 2 columns to 4 gives a step of 0.5:
            // column 1 lands on 1.5 * 0.5 - 0.5 = 0.25, a mix of 75% and 25%, and column 0 on
            // -0.25, clamped to 0. The clamp, and the limit on the second neighbour, keep pixels
            // outside the source rectangle from bleeding in when it is part of a larger picture.
            const double fy = std::clamp(source.top + (y + 0.5) * sy - 0.5, double(source.top),
                                         double(source.bottom - 1));
            const LONG y0 = LONG(fy), y1 = std::min(y0 + 1, source.bottom - 1);
            const double ty = fy - y0;
            for (LONG x = 0; x < size.cx; ++x) {
                const double fx = std::clamp(source.left + (x + 0.5) * sx - 0.5,
                                             double(source.left), double(source.right - 1));
                const LONG x0 = LONG(fx), x1 = std::min(x0 + 1, source.right - 1);
                const double tx = fx - x0;
                const uint32_t p[4] = {bitmap.pixels[y0 * w + x0], bitmap.pixels[y0 * w + x1],
                                       bitmap.pixels[y1 * w + x0], bitmap.pixels[y1 * w + x1]};
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    auto c = [&](int i) { return double((p[i] >> shift) & 0xFF); };
                    const double v = (c(0) * (1 - tx) + c(1) * tx) * (1 - ty) +
                                     (c(2) * (1 - tx) + c(3) * tx) * ty;
                    // The four weights add up to 1, so the rounded value stays within 0 to 255 and
                    // can't carry into the next channel.
                    out |= uint32_t(std::lround(v)) << shift;
                }
                made.pixels[y * size.cx + x] = out;
            }
        }
    }
    return scaled_.emplace(key, made).first->second;
}

// Both rectangles are in pixels, and the caller has already set the clip. Equal sizes are copied
// straight from the bitmap; other sizes go through the cached resampling.
void GdiRender::Blend(const Bitmap& bitmap, const RECT& source, const RECT& dest) {
    if (!bitmap.bitmap || IsEmpty(source) || IsEmpty(dest)) return;
    const SIZE size{dest.right - dest.left, dest.bottom - dest.top};
    const bool same =
        size.cx == source.right - source.left && size.cy == source.bottom - source.top;
    const Bitmap& drawn = same ? bitmap : Scaled(bitmap, source, size);
    if (!drawn.bitmap) return;
    // A resampled bitmap holds just the source part, so it is drawn from its own corner.
    const RECT from = same ? source : RECT{0, 0, size.cx, size.cy};
    HGDIOBJ previous = SelectObject(source_, drawn.bitmap);
    // AC_SRC_ALPHA uses each pixel's own alpha and expects premultiplied colours; the constant 255
    // adds no further fading.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc_, dest.left, dest.top, size.cx, size.cy, source_, from.left, from.top, size.cx,
               size.cy, blend);
    SelectObject(source_, previous);
}

void GdiRender::DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                          const RECT& dest, const RECT& clip) {
    const Bitmap& picture = FindPicture(res, restype);
    if (!picture.bitmap || !ClipTo(Device(clip))) return;
    const int k = picture.factor;
    // The source rectangle is in layout units of the picture: with factor 2, columns 10 to 20 are
    // read from 20 to 40. At a display scale of 2, a destination 10 units wide is then 20 pixels
    // wide, and no resampling is needed.
    const RECT from{source.left * k, source.top * k, source.right * k, source.bottom * k};
    Blend(picture, from, Device(dest));
}

// ---- Animations ---------------------------------------------------------------------------

int GdiRender::GetAnimationFrameCount(const std::wstring& res, const std::wstring& restype) {
    return animations_.FrameCount(res, restype);
}

int GdiRender::GetAnimationFrameDelay(const std::wstring& res, const std::wstring& restype,
                                      int frame) {
    return animations_.FrameDelay(res, restype, frame);
}

void GdiRender::DrawAnimationFrame(const std::wstring& res, const std::wstring& restype, int frame,
                                   const RECT& dest, const RECT& clip) {
    auto& animation = animations_.Find(res, restype);
    if (!animation.composer || frame < 0 || IsEmpty(dest) || !source_) return;
    const GifInfo& info = animation.composer->Info();
    ShownFrame& shown = animation.shown;
    if (!shown.frame.bitmap) {
        shown.frame = MakeBitmap(info.width, info.height);
        if (!shown.frame.bitmap) return;
    }
    // The bitmap keeps the last composed frame, so repainting the same frame skips the composer
    // and the copy. The number is recorded only after the copy, so a frame that fails to compose
    // is tried again.
    if (shown.composed != frame) {
        const uint32_t* pixels = animation.composer->Frame(frame);
        if (!pixels) return;
        GdiFlush();
        std::copy(pixels, pixels + static_cast<size_t>(info.width) * info.height,
                  shown.frame.pixels);
        shown.composed = frame;
    }
    if (!ClipTo(Device(clip))) return;
    // Frames are scaled by the system when the animation's size isn't the control's: they
    // change every few hundredths of a second.
    const RECT to = Device(dest);
    HGDIOBJ previous = SelectObject(source_, shown.frame.bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // AlphaBlend stretches here instead of Scaled: the one bitmap's pixels change from frame to
    // frame, which a cache keyed by address would miss.
    AlphaBlend(dc_, to.left, to.top, to.right - to.left, to.bottom - to.top, source_, 0, 0,
               info.width, info.height, blend);
    SelectObject(source_, previous);
}

}  // namespace toolkit
