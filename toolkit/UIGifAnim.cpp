/*
 * Steps through the frames of a picture on a timer that the host runs. Attaching or becoming
 * visible reads the frame delays from the render; each tick then advances the frame index, asks
 * for a repaint and has UpdateTimer adopt the new frame's delay. Painting only draws the current
 * frame. Every change of playing state, visibility or frame ends in UpdateTimer, the one place
 * that starts the timer.
 */
#include "UIGifAnim.h"

#include "UIManager.h"

CGifAnimUI::~CGifAnimUI() {
    // The host would otherwise keep a timer for a control that is gone.
    if (m_timerHost) m_timerHost->KillTimer(this, kFrameTimer);
}

LPCWSTR CGifAnimUI::GetClass() const { return L"GifAnim"; }

void CGifAnimUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    const std::wstring n = name ? name : L"";
    const std::wstring v = value ? value : L"";
    if (n == L"bkimageres") {
        m_res = v;
    } else if (n == L"bkimagetype") {
        m_restype = v;
    } else if (n == L"autoplay") {
        m_playing = toolkit::ParseBool(v);
    } else if (n != L"bkimage") {  // the picture is the animation itself
        CControlUI::SetAttribute(name, value);
    }
}

void CGifAnimUI::Load() {
    IRender* render = GetRender();
    if (!render || render == m_loadedFrom) return;
    // Remembered before anything is read, so a picture without frames isn't asked for again at
    // each show; another render has the delays read anew.
    m_loadedFrom = render;
    m_delays.clear();
    if (m_res.empty()) return;
    const int count = render->GetAnimationFrameCount(m_res, m_restype);
    for (int i = 0; i < count; ++i) {
        const int delay = render->GetAnimationFrameDelay(m_res, m_restype, i);
        m_delays.push_back(delay > 0 ? delay : 100);
    }
    m_frame = 0;
}

// Read when it can first be seen: reading an animation's frame list walks the whole file,
// which a window starting on another page needn't pay for.
void CGifAnimUI::OnAttach() {
    if (IsVisible()) Load();
    UpdateTimer();
}

void CGifAnimUI::OnVisibilityChanged() {
    if (IsVisible()) Load();
    UpdateTimer();
}

// A timer runs only while the animation plays and can be seen.
void CGifAnimUI::UpdateTimer() {
    CPaintManagerUI* manager = GetManager();
    IUIHost* host = manager ? manager->GetHost() : nullptr;
    const bool wanted = host && m_playing && m_delays.size() > 1 && IsVisible();
    if (m_timerHost && (!wanted || host != m_timerHost)) {
        m_timerHost->KillTimer(this, kFrameTimer);
        m_timerHost = nullptr;
    }
    if (!wanted) return;
    const UINT period = static_cast<UINT>(GetFrameDelay(m_frame));
    // The timer repeats by itself and is set again only when the delay changes: with delays 100,
    // 100, 40 it runs on from frame 0 to 1, and is set anew for frame 2 and on the way back to 0.
    if (!m_timerHost || period != m_timerPeriod) {
        host->SetTimer(this, kFrameTimer, period);
        m_timerHost = host;
        m_timerPeriod = period;
    }
}

void CGifAnimUI::OnTimer(UINT id) {
    // A tick that still arrives after Stop changes nothing.
    if (id != kFrameTimer || m_delays.empty() || !m_playing) return;
    m_frame = (m_frame + 1) % static_cast<int>(m_delays.size());
    Invalidate();
    UpdateTimer();
}

void CGifAnimUI::Play() {
    m_playing = true;
    UpdateTimer();
}

void CGifAnimUI::Stop() {
    // The frame index stays, so Play goes on from the same picture.
    m_playing = false;
    UpdateTimer();
}

bool CGifAnimUI::IsPlaying() const { return m_playing; }
int CGifAnimUI::GetFrameCount() const { return static_cast<int>(m_delays.size()); }
int CGifAnimUI::GetCurrentFrame() const { return m_frame; }

int CGifAnimUI::GetFrameDelay(int frame) const {
    if (frame < 0 || frame >= GetFrameCount()) return 100;
    return m_delays[static_cast<size_t>(frame)];
}

void CGifAnimUI::PaintSelf(IRender& render, const RECT& clip) {
    if (m_delays.empty()) return;
    render.DrawAnimationFrame(m_res, m_restype, m_frame, GetPos(), clip);
}
