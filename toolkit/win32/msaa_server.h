// The window's controls for screen readers, through Microsoft Active Accessibility: the
// IAccessible that answers WM_GETOBJECT for the client area (msaa_client.h: the children are
// the model's controls, as simple elements by their ids), and the WinEvents readers wait for.
// UI Automation clients reach it through the system's MSAA proxy.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <set>

#include "UIAccessible.h"
#include "UIScale.h"

class CPaintManagerUI;

namespace toolkit {

// What an IAccessible handed out reaches the window by; cut when the window goes, so that a
// reader still holding the object is told it is gone instead of reaching freed memory.
struct MsaaLink {
    HWND window = nullptr;
    CPaintManagerUI* manager = nullptr;
    const ScaleFactor* scale = nullptr;  // the window's: device pixels per layout unit
};

class MsaaServer final : public IAccessibleListener {
public:
    MsaaServer(HWND window, CPaintManagerUI* manager, const ScaleFactor* scale);
    ~MsaaServer() override;
    MsaaServer(const MsaaServer&) = delete;
    MsaaServer& operator=(const MsaaServer&) = delete;

    // The answer to WM_GETOBJECT; false for objects other than the client area, which the
    // system answers itself.
    bool Answer(WPARAM wParam, LPARAM lParam, LRESULT* result);

    void OnFocusMoved(int id) override;
    void OnStatusChanged(int id) override;
    void OnShownChanged(int id, bool shown) override;

private:
    void Notify(DWORD event, int id) const;
    // Marks a status line as a polite live region for UI Automation readers (Narrator),
    // through the system's annotation service; nothing where it has none.
    void MakeLiveRegion(int id);

    std::shared_ptr<MsaaLink> link_;
    IAccPropServices* annotations_ = nullptr;
    bool askedForAnnotations_ = false;
    std::set<int> liveRegions_;  // the children annotated so far
};

}  // namespace toolkit
