/*
 * Puts a tooltip's text in a small borderless window of its own, sized to the text and placed
 * beside a control. Show splits the text, measures it with a temporary renderer, asks PlaceToolTip
 * for a position, then creates the window and calls Paint. Paint can be called again at any time,
 * since the lines, font, line height and size stay in members. Those sizes are in layout units,
 * while the window and its placement are in device pixels. Close undoes Show, and also clears up
 * when Show fails halfway.
 */
#include "tooltip_window.h"

#include <algorithm>

#include "UIFocusRing.h"

namespace toolkit {
namespace {

constexpr int kPadX = 6, kPadY = 3;  // layout pixels round the text
constexpr int kGap = 4;              // between the control and the popup
constexpr DWORD kTextColor = 0xFF1E1E1E;

// Never returns an empty list: "a\nb" gives two lines, "a\n" gives "a" and an empty line, and
// empty text gives one empty line.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

ToolTipWindow::ToolTipWindow(HINSTANCE module, ScaleFactor scale)
    : module_(module), scale_(scale) {}

ToolTipWindow::~ToolTipWindow() { Close(); }

bool ToolTipWindow::IsShown() const { return window_ != nullptr; }
const std::wstring& ToolTipWindow::Text() const { return text_; }
SDL_Window* ToolTipWindow::Window() const { return window_; }

void ToolTipWindow::Show(const std::wstring& text, const std::vector<TFontInfo>& fonts, int font,
                         const RECT& anchor, const RECT& keepClear) {
    // Closing comes before the check, so a call with empty text still takes down the popup that
    // was up.
    Close();
    if (text.empty() || fonts.empty()) return;
    text_ = text;
    font_ = font;
    lines_ = Lines(text);
    // Its size, in layout units, from the lines it holds: measured before the window exists
    // with a render of its own on a scratch surface.
    SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* measurer = scratch ? SDL_CreateSoftwareRenderer(scratch) : nullptr;
    if (!measurer) {
        if (scratch) SDL_FreeSurface(scratch);
        return;
    }
    int width = 0;
    {
        // The inner block ends this render's life before the renderer it draws with is destroyed
        // below.
        SdlRender measure(measurer, module_, scale_);
        measure.SetFonts(fonts);
        lineHeight_ = measure.GetFontLineHeight(font);
        for (const std::wstring& line : lines_)
            width = std::max<int>(width, measure.MeasureText(line, font, 0).cx);
    }
    SDL_DestroyRenderer(measurer);
    SDL_FreeSurface(scratch);
    // Two lines, the widest 100 and each 16 high, give 100 + 12 by 32 + 6, so 112 by 38.
    size_ = {width + 2 * kPadX, lineHeight_ * static_cast<LONG>(lines_.size()) + 2 * kPadY};

    // Kept on the control's display, clear of the lines that tell about the control.
    const SIZE device = scale_.ToDevice(size_);
    const int cx = device.cx, cy = device.cy;
    SDL_Rect area{0, 0, 0, 0};
    const SDL_Point centre{(anchor.left + anchor.right) / 2, (anchor.top + anchor.bottom) / 2};
    int display = SDL_GetPointDisplayIndex(&centre);
    if (display < 0) display = 0;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
    // When neither query gave bounds, the width is still 0, and an area four popups wide and high
    // from the anchor's lower left corner stands in.
    const RECT usable =
        area.w > 0 ? RECT{area.x, area.y, area.x + area.w, area.y + area.h}
                   : RECT{anchor.left, anchor.bottom, anchor.left + cx * 4, anchor.bottom + cy * 4};
    const POINT at = PlaceToolTip({cx, cy}, anchor, keepClear, usable, scale_.ToDevice(kGap));
    // A popup placed above the usable area is moved down to its top edge, so that its first line
    // stays visible.
    const int x = at.x, y = std::max<int>(usable.top, at.y);
    window_ = SDL_CreateWindow("tooltip", x, y, cx, cy,
                               SDL_WINDOW_TOOLTIP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN |
                                   SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    // Also reached when the window itself failed; Close copes with either one missing.
    if (!renderer_) {
        Close();
        return;
    }
    render_ = std::make_unique<SdlRender>(renderer_, module_, scale_);
    render_->SetFonts(fonts);
    SDL_ShowWindow(window_);
    Paint();
}

void ToolTipWindow::Paint() {
    if (!render_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);  // the last text's clip is still set
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0x76, 0x76, 0x76, 255);
    // Fills everything with the frame's grey; the white rectangle then leaves only the edge of it
    // showing.
    SDL_RenderClear(renderer_);
    // A frame of whole pixels, one layout unit wide.
    const SIZE device = scale_.ToDevice(size_);
    const int edge = scale_.Thickness(1);
    const SDL_Rect inside{edge, edge, device.cx - 2 * edge, device.cy - 2 * edge};
    SDL_SetRenderDrawColor(renderer_, 0xFF, 0xFF, 0xFF, 255);
    SDL_RenderFillRect(renderer_, &inside);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const RECT all{0, 0, size_.cx, size_.cy};
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LONG top = kPadY + lineHeight_ * static_cast<LONG>(i);
        render_->DrawText(lines_[i], font_, kTextColor,
                          RECT{kPadX, top, size_.cx - kPadX, top + lineHeight_},
                          DT_SINGLELINE | DT_LEFT | DT_VCENTER, all, 0);
    }
    SDL_RenderPresent(renderer_);
}

void ToolTipWindow::Close() {
    // The order matters: the render uses the renderer, and the renderer belongs to the window.
    // Without a render, Paint does nothing.
    render_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    text_.clear();
}

bool ToolTipWindow::Owns(Uint32 windowId) const {
    return window_ && SDL_GetWindowID(window_) == windowId;
}

}  // namespace toolkit
