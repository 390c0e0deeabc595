#include "msaa_server.h"

#include <new>

#include "UIManager.h"
#include "msaa_client.h"

namespace toolkit {
namespace {

// UI Automation's LiveSetting property, as annotations name it (uiautomationcore.h, which
// mingw-w64 lacks), and its value Polite.
const GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kLivePolite = 1;

}  // namespace

MsaaServer::MsaaServer(HWND window, CPaintManagerUI* manager, const ScaleFactor* scale)
    : link_(std::make_shared<MsaaLink>(MsaaLink{window, manager, scale})) {
    manager->Accessible().AddListener(this);
}

MsaaServer::~MsaaServer() {
    link_->manager->Accessible().RemoveListener(this);
    if (annotations_) {
        for (int id : liveRegions_)
            annotations_->ClearHwndProps(link_->window, static_cast<DWORD>(OBJID_CLIENT),
                                         static_cast<DWORD>(id), &kLiveSettingProperty, 1);
        annotations_->Release();
    }
    // Objects readers still hold answer that the window has gone from now on.
    link_->manager = nullptr;
    link_->window = nullptr;
    link_->scale = nullptr;
}

bool MsaaServer::Answer(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The object id is a DWORD; OBJID_CLIENT is negative as a LONG.
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return false;
    auto* client = new (std::nothrow) MsaaClient(link_);
    if (!client) return false;
    // A fresh object each time: each has its own place in the enumeration of the children.
    *result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(client));
    client->Release();
    return true;
}

void MsaaServer::Notify(DWORD event, int id) const {
    NotifyWinEvent(event, link_->window, OBJID_CLIENT, id ? id : CHILDID_SELF);
}

void MsaaServer::OnFocusMoved(int id) { Notify(EVENT_OBJECT_FOCUS, id); }

void MsaaServer::MakeLiveRegion(int id) {
    // Asked for with the first status line, not at every start.
    if (!askedForAnnotations_) {
        askedForAnnotations_ = true;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IAccPropServices, reinterpret_cast<void**>(&annotations_))))
            annotations_ = nullptr;
    }
    if (!annotations_ || !liveRegions_.insert(id).second) return;
    VARIANT polite;
    VariantInit(&polite);
    polite.vt = VT_I4;
    polite.lVal = kLivePolite;
    annotations_->SetHwndProp(link_->window, static_cast<DWORD>(OBJID_CLIENT),
                              static_cast<DWORD>(id), kLiveSettingProperty, polite);
}

// MSAA readers speak a status line's new name; UI Automation readers its live region.
void MsaaServer::OnStatusChanged(int id) {
    MakeLiveRegion(id);
    Notify(EVENT_OBJECT_NAMECHANGE, id);
    Notify(EVENT_OBJECT_LIVEREGIONCHANGED, id);
}

void MsaaServer::OnShownChanged(int id, bool shown) {
    Notify(shown ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, id);
}

}  // namespace toolkit
