// The seam between the toolkit's model (controls, layout, hit testing) and its driver (an
// SDL window, or an off-screen surface in tests). The model draws only through IRender and
// asks for repaints and timers only through IUIHost, so it runs with no window at all.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

// A font of the layout, numbered by its order.
struct TFontInfo {
    std::wstring face;
    int size = 12;  // character height in pixels
    bool bold = false;
};

// Text placement flags for IRender::DrawText, Win32's own values; the real windows.h
// defines them already.
#ifndef DT_SINGLELINE
enum : UINT {
    DT_LEFT = 0x0000,
    DT_TOP = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
};
#endif
static_assert(DT_LEFT == 0 && DT_TOP == 0 && DT_CENTER == 1 && DT_RIGHT == 2 && DT_VCENTER == 4 &&
                  DT_WORDBREAK == 0x10 && DT_SINGLELINE == 0x20,
              "text placement flags");

// Where the keyboard focus cue goes: a ring just inside `rect`, round (a circle or a
// stadium) or with slightly rounded corners.
struct FocusRing {
    RECT rect{};
    bool round = false;
};

// Pictures are named as the layout names them: res and restype ("134", "png"). The
// driver loads each one once, from the module's resources, and shares it.
class IRender {
public:
    virtual ~IRender() = default;

    virtual void SetFonts(const std::vector<TFontInfo>& fonts) = 0;
    // Line height of a font in pixels; `font` is always a valid index.
    virtual int GetFontLineHeight(int font) = 0;

    // False when the image can't be found or decoded.
    virtual bool GetImageSize(const std::wstring& res, const std::wstring& restype, SIZE* size) = 0;
    // Draws `source` of the image (already cut to the image) scaled into `dest`,
    // alpha-blended, clipped to `clip`.
    virtual void DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                           const RECT& dest, const RECT& clip) = 0;
    // Width and height of `text` set on one line in `font`, drawn `size` pixels high (0: the
    // font's own size).
    virtual SIZE MeasureText(const std::wstring& text, int font, int size) = 0;
    // `color` is 0xAARRGGBB; alpha is not applied to text. `size` as for MeasureText. A
    // font asked to be bold is drawn bold, made so by the driver when the face has no bold.
    virtual void DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect,
                          UINT format, const RECT& clip, int size) = 0;

    // Animations (GIF): 0 frames when the picture can't be loaded.
    virtual int GetAnimationFrameCount(const std::wstring& res, const std::wstring& restype) = 0;
    // Delay of a frame in milliseconds, as the animation should be shown.
    virtual int GetAnimationFrameDelay(const std::wstring& res, const std::wstring& restype,
                                       int frame) = 0;
    virtual void DrawAnimationFrame(const std::wstring& res, const std::wstring& restype, int frame,
                                    const RECT& dest, const RECT& clip) = 0;
    // The keyboard focus cue: a light ring just inside `ring.rect` (FocusRingMask
    // gives its pixels at the render's factor), clipped to `clip`.
    virtual void DrawFocusRing(const FocusRing& ring, const RECT& clip) = 0;
};

class CControlUI;

// Cursor shapes the model asks for.
enum class UICursor { Arrow, Hand, SizeWE, SizeNS, SizeNWSE, SizeNESW };

// What the model needs of the window it lives in.
class IUIHost {
public:
    virtual ~IUIHost() = default;
    virtual void Invalidate(const RECT& rect) = 0;
    // A repeating timer per (control, id); SetTimer again changes its period.
    virtual void SetTimer(CControlUI* control, UINT id, UINT elapseMs) = 0;
    virtual void KillTimer(CControlUI* control, UINT id) = 0;
    // A small popup with `text` near `rect` (client coordinates), until HideToolTip; a
    // second ShowToolTip replaces the first. It is placed by toolkit::PlaceToolTip: below
    // `rect` where there is room and it leaves `keepClear` (client coordinates, the lines
    // that tell about the control; may be empty) uncovered, else beside or above it.
    virtual void ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) = 0;
    virtual void HideToolTip() = 0;
};
