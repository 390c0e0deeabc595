// A render and a host that only record what the model asks of them.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "UIModel.h"

// One DrawText call with its arguments, kept as they were passed.
struct DrawnText {
    std::wstring text;
    int font;
    DWORD color;
    RECT rect;
    UINT format;
    RECT clip;
    int size;  // 0: the font's own
};

struct DrawnImage {
    std::wstring res, restype;
    RECT source, dest, clip;
};

// The resource type isn't kept, unlike in DrawnImage.
struct DrawnFrame {
    std::wstring res;
    int frame;
    RECT dest, clip;
};

// Tests fill in the images and animations the layout is to find; the drawing calls are appended to
// the lists, paint after paint, until Clear.
class FakeRender : public IRender {
public:
    std::vector<TFontInfo> fonts;
    int lineHeightExtra = 3;                              // line height is the font size plus this
    std::map<std::wstring, SIZE> images;                  // by res
    std::map<std::wstring, std::vector<int>> animations;  // frame delays by res
    std::vector<DrawnText> texts;
    std::vector<DrawnImage> drawn;
    std::vector<DrawnFrame> frames;
    std::vector<std::pair<FocusRing, RECT>> focusRings;  // ring and clip

    void SetFonts(const std::vector<TFontInfo>& f) override { fonts = f; }
    // Only ever counts up; Clear doesn't reset it, so compare it with an earlier value.
    int lineHeightCalls = 0;  // what laying out a label without a height asks
    int GetFontLineHeight(int font) override {
        ++lineHeightCalls;
        // A font of size 12 gives 15. An index that SetFonts didn't supply throws instead of
        // returning a made-up height.
        return fonts.at(static_cast<size_t>(font)).size + lineHeightExtra;
    }
    bool GetImageSize(const std::wstring& res, const std::wstring&, SIZE* size) override {
        auto it = images.find(res);
        // An unknown picture leaves the caller's size untouched.
        if (it == images.end()) return false;
        *size = it->second;
        return true;
    }
    void DrawImage(const std::wstring& res, const std::wstring& restype, const RECT& source,
                   const RECT& dest, const RECT& clip) override {
        drawn.push_back({res, restype, source, dest, clip});
    }
    // Text is 1 pixel wide per character and size unit over 10: "1000" at 25 is 10 wide.
    SIZE MeasureText(const std::wstring& text, int font, int size) override {
        // A size of 0 or less means the font's own.
        const int s = size > 0 ? size : fonts.at(static_cast<size_t>(font)).size;
        // Multiplies before halving, so only the total is rounded down: four characters at 24 are
        // 48 wide, five at 13 are 32.
        return {static_cast<LONG>(text.size()) * s / 2, s};
    }
    void DrawText(const std::wstring& text, int font, DWORD color, const RECT& rect, UINT format,
                  const RECT& clip, int size) override {
        texts.push_back({text, font, color, rect, format, clip, size});
    }
    int GetAnimationFrameCount(const std::wstring& res, const std::wstring&) override {
        auto it = animations.find(res);
        // An unknown animation has no frames; asking for the delay of one throws, so the count has
        // to be asked first.
        return it == animations.end() ? 0 : static_cast<int>(it->second.size());
    }
    int GetAnimationFrameDelay(const std::wstring& res, const std::wstring&, int frame) override {
        return animations.at(res).at(static_cast<size_t>(frame));
    }
    void DrawAnimationFrame(const std::wstring& res, const std::wstring&, int frame,
                            const RECT& dest, const RECT& clip) override {
        frames.push_back({res, frame, dest, clip});
    }
    void DrawFocusRing(const FocusRing& ring, const RECT& clip) override {
        focusRings.push_back({ring, clip});
    }

    // Forgets what was drawn but keeps the fonts, pictures and animations. Call it before a paint
    // whose output is to be looked at alone.
    void Clear() {
        texts.clear();
        drawn.clear();
        frames.clear();
        focusRings.clear();
    }
    // The first exact match in drawing order, or null. The pointer leads into the list, so it
    // holds only until the next DrawText or Clear.
    const DrawnText* TextOf(const std::wstring& text) const {
        for (const DrawnText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
};

// No time passes here: a timer is only an entry in the map, and a test makes it fire by calling
// the manager's OnTimer.
class FakeHost : public IUIHost {
public:
    std::vector<RECT> invalidated;
    // The key is control and id together, with a null control for the manager's own timers.
    // Setting a running timer again replaces its period.
    std::map<std::pair<CControlUI*, UINT>, UINT> timers;  // running timers and their periods

    // Equal or overlapping rectangles stay separate entries, so tests can count the repaints asked
    // for.
    void Invalidate(const RECT& rect) override { invalidated.push_back(rect); }
    void SetTimer(CControlUI* control, UINT id, UINT elapseMs) override {
        timers[{control, id}] = elapseMs;
    }
    void KillTimer(CControlUI* control, UINT id) override { timers.erase({control, id}); }
    void ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) override {
        toolTip = text;
        toolTipNear = rect;
        toolTipKeepClear = keepClear;
    }
    // Clears the text alone; the two rectangles keep the values of the last tooltip shown.
    void HideToolTip() override { toolTip.clear(); }

    std::wstring toolTip;  // the one shown, empty when none
    RECT toolTipNear{};
    RECT toolTipKeepClear{};
};

// Collects every notification.
class RecordingNotifier : public INotifyUI {
public:
    // Type and sender of each message; the controls belong to the manager's tree, so the pointers
    // are good only while it stands.
    std::vector<std::pair<std::wstring, CControlUI*>> seen;
    void Notify(TNotifyUI& msg) override { seen.emplace_back(msg.sType, msg.pSender); }
};

// RECT is a plain struct without comparison, and EXPECT_EQ needs one, also for the rectangles
// inside vectors.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Failed checks print place and size in the order Place takes them: edges 0, 20, 200, 30 read
// "0,20 200x10".
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << r.left << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top);
}

// A rectangle from x,y and width x height, as places are usually written.
inline RECT Place(LONG x, LONG y, LONG cx, LONG cy) { return RECT{x, y, x + cx, y + cy}; }
