// An animated picture: frames scaled to the control, each shown for its own delay.
#pragma once

#include <vector>

#include "UIControl.h"

class CGifAnimUI : public CControlUI {
public:
    ~CGifAnimUI() override;
    LPCWSTR GetClass() const override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;

    void OnAttach() override;
    void OnVisibilityChanged() override;
    void OnTimer(UINT id) override;

    void Play();
    void Stop();
    bool IsPlaying() const;
    // 0 until loaded (when first shown), or when the picture can't be loaded.
    int GetFrameCount() const;
    int GetCurrentFrame() const;
    // The delay of a frame in milliseconds; 0 in the picture counts as 100.
    int GetFrameDelay(int frame) const;

    static constexpr UINT kFrameTimer = 1;

protected:
    void PaintSelf(IRender& render, const RECT& clip) override;

private:
    void Load();
    void UpdateTimer();

    std::wstring m_res;
    std::wstring m_restype;
    bool m_playing = false;
    IRender* m_loadedFrom = nullptr;  // the render the frames were asked of
    std::vector<int> m_delays;
    int m_frame = 0;
    UINT m_timerPeriod = 0;
    IUIHost* m_timerHost = nullptr;  // the host running the frame timer, or null
};
