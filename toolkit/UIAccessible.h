// What a screen reader learns of a window: for each control worth telling about, what it is
// (its role), what it is called, its state and its place, from the control tree and the
// layout alone; and when that changes (the focus moves, a line of text changes, a page shows
// or hides). Drivers turn this into their system's accessibility interface (MSAA on Windows,
// AT-SPI on Linux); nothing here knows either.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "windows.h"

class CControlUI;
class CPaintManagerUI;

namespace toolkit {

enum class AccessibleRole {
    Window,      // the window itself
    PushButton,  // a button that does something here
    Link,        // a button that opens a page elsewhere
    StaticText,  // text that shows and doesn't change on its own
    StatusText,  // a line that tells how something goes: read out whenever it changes
    Animation,   // a picture in motion: something is under way
};

// What pressing the control does, as the system's readers name it.
enum class AccessibleAction { None, Press, Jump };

struct AccessibleNode {
    // Stays the same for a control while the layout does, whichever page shows: 1 and up.
    // 0 stands for the window itself.
    int id = 0;
    CControlUI* control = nullptr;
    AccessibleRole role = AccessibleRole::StaticText;
    // The text it shows, else its tooltip, else the name the app gave it.
    std::wstring name;
    // More about it: a tooltip that isn't already the name (a link's page).
    std::wstring description;
    RECT place{};  // layout units, client coordinates
    AccessibleAction action = AccessibleAction::None;
    bool focusable = false;
    bool focused = false;
    bool pressed = false;  // held down by the pointer
    bool hot = false;      // under the pointer
    bool animated = false;
};

// Told on the UI thread. Ids are AccessibleNode ids; 0 is the window.
class IAccessibleListener {
public:
    virtual ~IAccessibleListener() = default;
    // The keyboard focus went to `id`, or to the window itself (0) when no control holds it.
    virtual void OnFocusMoved(int id) = 0;
    // A status line changed its text, or came into view with it; told once for each line
    // shown, after the change that caused it has been made in full.
    virtual void OnStatusChanged(int id) = 0;
    // A control came into view or went out of it (its page was selected or left).
    virtual void OnShownChanged(int id, bool shown) = 0;
};

// What a reader asks is virtual, so that code loaded on its own (the SDL driver's AT-SPI
// module) reaches the model through the object alone, without linking to it.
class AccessibleModel {
public:
    explicit AccessibleModel(CPaintManagerUI* manager);
    virtual ~AccessibleModel();
    AccessibleModel(const AccessibleModel&) = delete;
    AccessibleModel& operator=(const AccessibleModel&) = delete;

    // What the app tells of controls, by control name (every control of that name). A name
    // is used where the control shows no text and has no tooltip. StatusText given to a
    // container makes every text below it a status line, but for those given StaticText
    // themselves (or by a nearer container).
    void SetName(LPCWSTR controlName, LPCWSTR name);
    void SetRole(LPCWSTR controlName, AccessibleRole role);

    // The controls a reader sees, visible ones only, in the layout's order.
    virtual std::vector<AccessibleNode> Children() const;
    // One of them by id; false when it isn't there or isn't visible.
    virtual bool Find(int id, AccessibleNode* node) const;
    // The topmost of them at `pt` (client coordinates, layout units); 0 when none is there.
    virtual int HitTest(POINT pt) const;
    // The focused control's id, or 0.
    virtual int FocusId() const;
    // Presses the control a little later, from the window's own timer, as a click does;
    // false when `id` is no visible control that can be pressed. Readers call this from
    // inside their own requests, which a click that closes the window must not break.
    virtual bool DoDefaultAction(int id);
    // Gives `id` the keyboard focus (0: no control); false when it can't take it.
    virtual bool Focus(int id);

    virtual void AddListener(IAccessibleListener* listener);
    virtual void RemoveListener(IAccessibleListener* listener);

    // Hooks of the manager and the controls.
    void OnFocusChanged();
    void OnTextChanged(CControlUI* control);
    void OnVisibilityChanged(CControlUI* control);
    void OnTreeReplaced();
    // The manager's host timer kTimer (no control) has fired.
    void OnTimer();
    static constexpr UINT kTimer = 2;

private:
    bool Describe(CControlUI* control, int id, AccessibleNode* node) const;
    AccessibleRole RoleOf(CControlUI* control) const;
    int IdOf(const CControlUI* control) const;
    CControlUI* ControlOf(int id) const;
    void ScheduleTimer();

    CPaintManagerUI* m_manager;
    std::map<std::wstring, std::wstring> m_names;
    std::map<std::wstring, AccessibleRole> m_roles;
    std::vector<IAccessibleListener*> m_listeners;
    std::set<int> m_pendingStatus;  // status lines to tell of at the next timer
    int m_pendingAction = 0;
};

}  // namespace toolkit
