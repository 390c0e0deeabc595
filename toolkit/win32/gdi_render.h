// IRender over GDI: everything is drawn into a 32-bit top-down DIB section (the window's
// back buffer, or an off-screen picture for tests), pictures alpha-blended from premultiplied
// bitmaps decoded by WIC, text with DrawTextW in the layout's fonts, GIF frames composed by
// the toolkit. The window copies the painted part to the screen.
//
// At a scale factor above 1 the model's places stay in layout units and are multiplied out
// here (UIScale.h): text is set at factor × its size, and pictures come from the resources
// drawn for the factor ("png2X" beside "png"), or from the nearest larger one, scaled down
// smoothly. Text is drawn in a face that has its glyphs (font_face.h).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "UIGif.h"
#include "UIRender.h"
#include "UIScale.h"

namespace toolkit {

class GdiRender : public IRender {
public:
    GdiRender(HINSTANCE module, ScaleFactor scale = {});
    ~GdiRender() override;
    GdiRender(const GdiRender&) = delete;
    GdiRender& operator=(const GdiRender&) = delete;

    ScaleFactor Scale() const { return scale_; }
    // Makes the back buffer at least cx × cy device pixels; false when it can't be made.
    bool Resize(int cx, int cy);
    // The memory DC holding the back buffer; null before Resize.
    HDC Dc() const { return dc_; }
    SIZE Size() const { return size_; }
    // The back buffer's pixels (0x00RRGGBB, the alpha byte undefined), top row first.
    const uint32_t* Pixels() const { return pixels_; }

    // Everything drawn until EndPaint stays inside `deviceRect`, which starts opaque black.
    void BeginPaint(const RECT& deviceRect);
    void EndPaint();
    // A font of the layout at `size` layout pixels (0: its own size), at this scale; owned
    // by the render.
    HFONT Font(int index, int size);

    void SetFonts(const std::vector<TFontInfo>& fonts) override;
    int GetFontLineHeight(int font) override;
    bool GetImageSize(const std::wstring& res, const std::wstring& restype, SIZE* size) override;
    void DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                   const RECT& dest, const RECT& clip) override;
    SIZE MeasureText(const std::wstring& text, int font, int size) override;
    void DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect, UINT format,
                  const RECT& clip, int size) override;
    int GetAnimationFrameCount(const std::wstring& res, const std::wstring& restype) override;
    int GetAnimationFrameDelay(const std::wstring& res, const std::wstring& restype,
                               int frame) override;
    void DrawAnimationFrame(const std::wstring& res, const std::wstring& restype, int frame,
                            const RECT& dest, const RECT& clip) override;
    void DrawFocusRing(const FocusRing& ring, const RECT& clip) override;

private:
    // A premultiplied 32-bit DIB section; null bitmap: missing or not decodable.
    struct Bitmap {
        HBITMAP bitmap = nullptr;
        uint32_t* pixels = nullptr;
        SIZE size{};     // device pixels
        int factor = 1;  // the scale its picture was drawn for
    };
    struct ShownFrame {
        Bitmap frame;  // holds the frame last composed
        int composed = -1;
    };
    // A part of a picture scaled to a size, kept for the next paint.
    using ScaledKey = std::tuple<const Bitmap*, LONG, LONG, LONG, LONG, LONG, LONG>;

    const Bitmap& FindPicture(const std::wstring& res, const std::wstring& restype);
    RECT Device(const RECT& r) const;
    // Limits drawing to `deviceClip` ∩ the part being painted; false when that is empty.
    bool ClipTo(const RECT& deviceClip);
    // `source` of the bitmap into `dest`, both in device pixels.
    void Blend(const Bitmap& bitmap, const RECT& source, const RECT& dest);
    const Bitmap& Scaled(const Bitmap& bitmap, const RECT& source, SIZE size);
    static Bitmap MakeBitmap(int cx, int cy);
    void FreeFonts();

    HINSTANCE module_;
    ScaleFactor scale_;
    HDC dc_ = nullptr;      // the back buffer's DC
    HDC source_ = nullptr;  // a DC to select pictures into for blending
    HBITMAP buffer_ = nullptr;
    HGDIOBJ initialBitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
    SIZE size_{};
    std::vector<TFontInfo> fontInfo_;
    std::map<std::pair<int, int>, HFONT> fonts_;  // by font and pixel height
    std::map<std::wstring, Bitmap> pictures_;
    std::map<ScaledKey, Bitmap> scaled_;
    GifAnimations<ShownFrame> animations_;
    // The focus ring's picture, for the box and shape it was made for.
    Bitmap ring_;
    bool ringRound_ = false;
    RECT paint_{};
    bool painting_ = false;
};

}  // namespace toolkit
