#include "UIAccessible.h"

#include <algorithm>

#include "UIButton.h"
#include "UIContainer.h"
#include "UIGifAnim.h"
#include "UIManager.h"

namespace toolkit {
namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0x3000;
}

// The words a control shows, without the spaces that only make room for a picture.
std::wstring Trimmed(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Every control of the tree in document order: a control's id is its place here plus one,
// so it doesn't change when pages are shown or hidden.
std::vector<CControlUI*> AllControls(CControlUI* root) {
    std::vector<CControlUI*> all;
    if (root)
        root->Visit([&](CControlUI* c) {
            all.push_back(c);
            return false;
        });
    return all;
}

}  // namespace

AccessibleModel::AccessibleModel(CPaintManagerUI* manager) : m_manager(manager) {}
AccessibleModel::~AccessibleModel() = default;

void AccessibleModel::SetName(LPCWSTR controlName, LPCWSTR name) {
    if (controlName && *controlName) m_names[controlName] = name ? name : L"";
}

void AccessibleModel::SetRole(LPCWSTR controlName, AccessibleRole role) {
    if (controlName && *controlName) m_roles[controlName] = role;
}

AccessibleRole AccessibleModel::RoleOf(CControlUI* control) const {
    const auto own = m_roles.find(control->GetName());
    if (control->IsClickable()) {
        if (own != m_roles.end() &&
            (own->second == AccessibleRole::Link || own->second == AccessibleRole::PushButton))
            return own->second;
        return AccessibleRole::PushButton;
    }
    if (dynamic_cast<CGifAnimUI*>(control)) return AccessibleRole::Animation;
    // Text is a status line by its own name or by the nearest container's given a role.
    for (CControlUI* c = control; c; c = c->GetParent()) {
        const auto given = m_roles.find(c->GetName());
        if (given != m_roles.end() && (given->second == AccessibleRole::StatusText ||
                                       given->second == AccessibleRole::StaticText))
            return given->second;
    }
    return AccessibleRole::StaticText;
}

bool AccessibleModel::Describe(CControlUI* control, int id, AccessibleNode* node) const {
    // Layouts only arrange: what they hold is told of, not they themselves.
    if (!control || dynamic_cast<CContainerUI*>(control)) return false;
    const std::wstring text = Trimmed(control->GetText());
    const std::wstring& toolTip = control->GetToolTip();
    const auto given = m_names.find(control->GetName());
    const bool telling = control->IsClickable() || dynamic_cast<CGifAnimUI*>(control) ||
                         !text.empty() || given != m_names.end();
    // A picture that says nothing (a background, a spacer) is left out.
    if (!telling) return false;
    AccessibleNode n;
    n.id = id;
    n.control = control;
    n.role = RoleOf(control);
    if (!text.empty())
        n.name = text;
    else if (!toolTip.empty())
        n.name = toolTip;
    else if (given != m_names.end())
        n.name = given->second;
    if (toolTip != n.name) n.description = toolTip;
    n.place = control->GetPos();
    n.focusable = control->IsClickable();
    if (n.focusable)
        n.action =
            n.role == AccessibleRole::Link ? AccessibleAction::Jump : AccessibleAction::Press;
    n.focused = n.focusable && m_manager->GetFocus() == control;
    n.hot = m_manager->GetHot() == control;
    if (auto* button = dynamic_cast<CButtonUI*>(control))
        n.pressed = button->GetState() == CButtonUI::STATE_PUSHED;
    if (auto* animation = dynamic_cast<CGifAnimUI*>(control)) n.animated = animation->IsPlaying();
    *node = std::move(n);
    return true;
}

std::vector<AccessibleNode> AccessibleModel::Children() const {
    // Places are read from the layout as it stands after the last change of pages.
    m_manager->UpdateLayout();
    std::vector<AccessibleNode> children;
    const std::vector<CControlUI*> all = AllControls(m_manager->GetRoot());
    for (size_t i = 0; i < all.size(); ++i) {
        AccessibleNode node;
        if (all[i]->IsVisible() && Describe(all[i], static_cast<int>(i) + 1, &node))
            children.push_back(std::move(node));
    }
    return children;
}

bool AccessibleModel::Find(int id, AccessibleNode* node) const {
    CControlUI* control = ControlOf(id);
    if (!control || !control->IsVisible()) return false;
    m_manager->UpdateLayout();
    return Describe(control, id, node);
}

int AccessibleModel::HitTest(POINT pt) const {
    int found = 0;
    // Later controls are drawn over earlier ones.
    for (const AccessibleNode& node : Children())
        if (Contains(node.place, pt)) found = node.id;
    return found;
}

int AccessibleModel::FocusId() const {
    CControlUI* focus = m_manager->GetFocus();
    return focus && focus->IsVisible() ? IdOf(focus) : 0;
}

bool AccessibleModel::DoDefaultAction(int id) {
    AccessibleNode node;
    if (!Find(id, &node) || node.action == AccessibleAction::None || !m_manager->GetHost())
        return false;
    m_pendingAction = id;
    ScheduleTimer();
    return true;
}

bool AccessibleModel::Focus(int id) {
    AccessibleNode node;
    if (id == 0) {
        m_manager->SetFocus(nullptr);
        return true;
    }
    if (!Find(id, &node) || !node.focusable) return false;
    m_manager->SetFocus(node.control);
    return true;
}

void AccessibleModel::AddListener(IAccessibleListener* listener) {
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void AccessibleModel::RemoveListener(IAccessibleListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void AccessibleModel::OnFocusChanged() {
    const int id = FocusId();
    for (IAccessibleListener* listener : std::vector<IAccessibleListener*>(m_listeners))
        listener->OnFocusMoved(id);
}

void AccessibleModel::OnTextChanged(CControlUI* control) {
    if (m_listeners.empty() || !control->IsVisible()) return;
    if (RoleOf(control) != AccessibleRole::StatusText) return;
    if (const int id = IdOf(control)) {
        m_pendingStatus.insert(id);
        ScheduleTimer();
    }
}

void AccessibleModel::OnVisibilityChanged(CControlUI* control) {
    if (m_listeners.empty() || !control) return;
    const std::vector<CControlUI*> all = AllControls(m_manager->GetRoot());
    std::vector<std::pair<int, bool>> changed;
    control->Visit([&](CControlUI* c) {
        // One hidden by its own flag (or by a container's below `control`) stays as it was.
        for (const CControlUI* x = c; x && x != control; x = x->GetParent())
            if (!x->IsOwnVisible()) return false;
        const auto at = std::find(all.begin(), all.end(), c);
        AccessibleNode node;
        if (at == all.end() || !Describe(c, static_cast<int>(at - all.begin()) + 1, &node))
            return false;
        changed.emplace_back(node.id, c->IsVisible());
        // A status line that comes into view is read as it stands.
        if (c->IsVisible() && node.role == AccessibleRole::StatusText)
            m_pendingStatus.insert(node.id);
        return false;
    });
    for (const auto& [id, shown] : changed)
        for (IAccessibleListener* listener : std::vector<IAccessibleListener*>(m_listeners))
            listener->OnShownChanged(id, shown);
    if (!m_pendingStatus.empty()) ScheduleTimer();
}

void AccessibleModel::OnTreeReplaced() {
    m_pendingStatus.clear();
    m_pendingAction = 0;
}

void AccessibleModel::OnTimer() {
    if (IUIHost* host = m_manager->GetHost()) host->KillTimer(nullptr, kTimer);
    // A line set and set again in one go (a page shown, then its text put back) is told
    // once, with what it says in the end.
    const std::set<int> status = std::move(m_pendingStatus);
    m_pendingStatus.clear();
    for (int id : status) {
        AccessibleNode node;
        if (!Find(id, &node)) continue;
        for (IAccessibleListener* listener : std::vector<IAccessibleListener*>(m_listeners))
            listener->OnStatusChanged(id);
    }
    const int action = m_pendingAction;
    m_pendingAction = 0;
    AccessibleNode node;
    // Last: the click may change the tree, or close the window.
    if (action && Find(action, &node) && node.action != AccessibleAction::None)
        m_manager->SendNotify(node.control, L"click");
}

int AccessibleModel::IdOf(const CControlUI* control) const {
    const std::vector<CControlUI*> all = AllControls(m_manager->GetRoot());
    const auto at = std::find(all.begin(), all.end(), control);
    return at == all.end() ? 0 : static_cast<int>(at - all.begin()) + 1;
}

CControlUI* AccessibleModel::ControlOf(int id) const {
    if (id < 1) return nullptr;
    const std::vector<CControlUI*> all = AllControls(m_manager->GetRoot());
    return static_cast<size_t>(id) <= all.size() ? all[static_cast<size_t>(id) - 1] : nullptr;
}

void AccessibleModel::ScheduleTimer() {
    if (IUIHost* host = m_manager->GetHost()) host->SetTimer(nullptr, kTimer, 0);
}

}  // namespace toolkit
