#include "msaa_server.h"

#include <new>

#include "UIManager.h"
#include "msaa_client.h"

namespace toolkit {

MsaaServer::MsaaServer(HWND window, CPaintManagerUI* manager)
    : link_(std::make_shared<MsaaLink>(MsaaLink{window, manager})) {
    manager->Accessible().AddListener(this);
}

MsaaServer::~MsaaServer() {
    link_->manager->Accessible().RemoveListener(this);
    // Objects readers still hold answer that the window has gone from now on.
    link_->manager = nullptr;
    link_->window = nullptr;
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

// Readers speak a status line's new name.
void MsaaServer::OnStatusChanged(int id) { Notify(EVENT_OBJECT_NAMECHANGE, id); }

void MsaaServer::OnShownChanged(int id, bool shown) {
    Notify(shown ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, id);
}

}  // namespace toolkit
