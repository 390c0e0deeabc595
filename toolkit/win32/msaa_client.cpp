/*
 * Answers a screen reader's questions about the window's client area and hands out its shown
 * controls one by one as an enumeration. The object keeps no copy of the controls' state: it
 * reaches the live model through a link shared with its clones, so it can outlive the window and
 * then answers with kGone. A typical query clears its out parameter, checks that the model is
 * still there, turns the child VARIANT into an id with ChildId, and reads the node filled in on
 * the way. The enumeration is the exception, as it walks a snapshot of ids taken at its start.
 */
#include "msaa_client.h"

#include <algorithm>
#include <new>
#include <string>

#include "UIManager.h"

namespace toolkit {
namespace {

// What a window that has gone answers every call with.
constexpr HRESULT kGone = RPC_E_DISCONNECTED;

// Hands a string to the caller, who owns the BSTR and must free it. Empty text gives S_FALSE and a
// null string, so "nothing to say" stays distinct from a failed allocation.
HRESULT Text(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = SysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// VariantInit overwrites without freeing, so `out` must not hold a value that still needs
// releasing.
void SetChild(VARIANT* out, int id) {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = id ? id : CHILDID_SELF;
}

// A role without a case of its own is reported as static text, so a new AccessibleRole needs a
// case here to be announced as anything else.
long RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return ROLE_SYSTEM_CLIENT;
        case AccessibleRole::PushButton:
            return ROLE_SYSTEM_PUSHBUTTON;
        case AccessibleRole::Link:
            return ROLE_SYSTEM_LINK;
        case AccessibleRole::StatusText:
            return ROLE_SYSTEM_STATUSBAR;
        case AccessibleRole::Animation:
            return ROLE_SYSTEM_ANIMATION;
        case AccessibleRole::StaticText:
        default:
            return ROLE_SYSTEM_STATICTEXT;
    }
}

}  // namespace

// The count of references starts at 1, so whoever creates the object already holds a reference and
// must Release it.
MsaaClient::MsaaClient(std::shared_ptr<MsaaLink> link) : link_(std::move(link)) {}
MsaaClient::~MsaaClient() = default;

// Both bases derive from IUnknown, so each answer is cast to one particular base. IUnknown goes
// through the IAccessible side whichever interface was asked, because COM compares objects by that
// pointer.
HRESULT MsaaClient::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IAccessible))
        *object = static_cast<IAccessible*>(this);
    else if (IsEqualIID(riid, IID_IEnumVARIANT))
        *object = static_cast<IEnumVARIANT*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG MsaaClient::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

// The count is kept in a local because the member is gone once the object has deleted itself.
ULONG MsaaClient::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// Zero type infos agrees with GetTypeInfo and the two calls after it, which answer E_NOTIMPL.
HRESULT MsaaClient::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT MsaaClient::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}
HRESULT MsaaClient::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT MsaaClient::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
}

// The pointer is looked up anew for each use and is not stored, since the manager or the window
// may go between two calls from a reader.
AccessibleModel* MsaaClient::Model() const {
    if (!link_->manager || !IsWindow(link_->window)) return nullptr;
    return &link_->manager->Accessible();
}

// Fills `node` only when the result is above 0; for 0 and -1 callers must not rely on it, hence
// their tests of the id before reading a field. CHILDID_SELF is accepted before the model is
// looked at, so callers check Model() themselves to tell a gone window from a bad id.
int MsaaClient::ChildId(const VARIANT& child, AccessibleNode* node) const {
    if (child.vt != VT_I4) return -1;
    if (child.lVal == CHILDID_SELF) return 0;
    AccessibleModel* model = Model();
    if (!model || child.lVal < 0 || !model->Find(child.lVal, node)) return -1;
    return child.lVal;
}

// Scaling comes first, because layout units count from the client area's corner. At factor 2, with
// that corner at screen (100, 100), layout (10, 20)-(30, 40) becomes client (20, 40)-(60, 80),
// then screen (120, 140)-(160, 180).
RECT MsaaClient::ToScreen(const RECT& layout) const {
    RECT r = link_->scale->ToDevice(layout);
    MapWindowPoints(link_->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// In the order the model lists its children, which is also the order of accNavigate and of the
// enumeration. Empty once the window has gone.
std::vector<int> MsaaClient::ShownIds() const {
    std::vector<int> ids;
    if (AccessibleModel* model = Model())
        for (const AccessibleNode& node : model->Children()) ids.push_back(node.id);
    return ids;
}

HRESULT MsaaClient::get_accParent(IDispatch** parent) {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!Model()) return kGone;
    // The window's own object, made by the system, holds the client area.
    return AccessibleObjectFromWindow(link_->window, static_cast<DWORD>(OBJID_WINDOW),
                                      IID_IDispatch, reinterpret_cast<void**>(parent));
}

HRESULT MsaaClient::get_accChildCount(long* count) {
    if (!count) return E_POINTER;
    *count = 0;
    if (!Model()) return kGone;
    *count = static_cast<long>(ShownIds().size());
    return S_OK;
}

HRESULT MsaaClient::get_accChild(VARIANT child, IDispatch** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    if (id == 0) {
        // The returned pointer is a new reference that the caller releases.
        AddRef();
        *object = static_cast<IAccessible*>(this);
        return S_OK;
    }
    return S_FALSE;  // a simple element: its parent answers for it
}

HRESULT MsaaClient::get_accName(VARIANT child, BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    if (id > 0) return Text(node.name, name);
    // A title longer than 255 characters is cut there, leaving room for the terminating null.
    wchar_t title[256] = {};
    GetWindowTextW(link_->window, title, 256);
    return Text(title, name);
}

HRESULT MsaaClient::get_accValue(VARIANT child, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    // A link's value is where it leads.
    if (id > 0 && node.role == AccessibleRole::Link) return Text(node.description, value);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT MsaaClient::get_accDescription(VARIANT child, BSTR* description) {
    if (!description) return E_POINTER;
    *description = nullptr;
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    return id > 0 ? Text(node.description, description) : S_FALSE;
}

// The client area has no node, so its role is chosen here instead of being read from the
// default-made `node`.
HRESULT MsaaClient::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) return E_POINTER;
    VariantInit(role);
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = RoleOf(id > 0 ? node.role : AccessibleRole::Window);
    return S_OK;
}

HRESULT MsaaClient::get_accState(VARIANT child, VARIANT* state) {
    if (!state) return E_POINTER;
    VariantInit(state);
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    const HWND window = link_->window;
    // GetFocus sees only the calling thread's message queue, so this holds only when the call runs
    // on the window's thread.
    const bool hasFocus = GetFocus() == window;
    long bits = 0;
    // These two bits describe the window but go to its controls as well: a button in a minimised
    // window is off screen too.
    if (!IsWindowVisible(window)) bits |= STATE_SYSTEM_INVISIBLE;
    if (IsIconic(window)) bits |= STATE_SYSTEM_OFFSCREEN;
    if (id == 0) {
        bits |= STATE_SYSTEM_FOCUSABLE;
        // The model's id 0 means that no single control has the focus, so the client area reports
        // it itself. A control is reported as focused only if the window has the keyboard too.
        if (hasFocus && Model()->FocusId() == 0) bits |= STATE_SYSTEM_FOCUSED;
    } else {
        if (node.focusable) bits |= STATE_SYSTEM_FOCUSABLE;
        if (node.focused && hasFocus) bits |= STATE_SYSTEM_FOCUSED;
        if (node.pressed) bits |= STATE_SYSTEM_PRESSED;
        if (node.hot) bits |= STATE_SYSTEM_HOTTRACKED;
        if (node.role == AccessibleRole::Link) bits |= STATE_SYSTEM_LINKED;
        if (node.role == AccessibleRole::StaticText || node.role == AccessibleRole::StatusText)
            bits |= STATE_SYSTEM_READONLY;
        if (node.animated) bits |= STATE_SYSTEM_ANIMATED | STATE_SYSTEM_BUSY;
    }
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
}

HRESULT MsaaClient::get_accHelp(VARIANT, BSTR* help) { return Text(L"", help); }

HRESULT MsaaClient::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
    if (topic) *topic = 0;
    return Text(L"", file);
}

HRESULT MsaaClient::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) { return Text(L"", shortcut); }

HRESULT MsaaClient::get_accFocus(VARIANT* focus) {
    if (!focus) return E_POINTER;
    VariantInit(focus);
    AccessibleModel* model = Model();
    if (!model) return kGone;
    // Only while the window has the keyboard: otherwise nothing of it has the focus.
    if (GetFocus() != link_->window) return S_FALSE;
    SetChild(focus, model->FocusId());
    return S_OK;
}

HRESULT MsaaClient::get_accSelection(VARIANT* selection) {
    if (!selection) return E_POINTER;
    VariantInit(selection);
    return Model() ? S_FALSE : kGone;
}

HRESULT MsaaClient::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    if (id == 0 || node.action == AccessibleAction::None) return S_FALSE;
    return Text(node.action == AccessibleAction::Jump ? L"跳转" : L"按下", action);
}

// `flags` must be exactly SELFLAG_TAKEFOCUS; combined with a selection flag it is refused as well.
HRESULT MsaaClient::accSelect(long flags, VARIANT child) {
    AccessibleModel* model = Model();
    if (!model) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    // Only the focus can be moved: nothing here is selected.
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
    if (id > 0 && !node.focusable) return DISP_E_MEMBERNOTFOUND;
    // SetFocus runs the window's focus handlers before it returns, so setting the model's focus
    // afterwards gives `id` the last word.
    SetFocus(link_->window);
    model->Focus(id);
    return S_OK;
}

// The last two results are a width and a height, not the right and bottom edges.
HRESULT MsaaClient::accLocation(long* x, long* y, long* cx, long* cy, VARIANT child) {
    if (!x || !y || !cx || !cy) return E_POINTER;
    *x = *y = *cx = *cy = 0;
    if (!Model()) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    RECT r{};
    if (id > 0) {
        r = ToScreen(node.place);
    } else {
        GetClientRect(link_->window, &r);
        MapWindowPoints(link_->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    *x = r.left;
    *y = r.top;
    *cx = r.right - r.left;
    *cy = r.bottom - r.top;
    return S_OK;
}

// Moves along the list of shown ids, not by position on screen: down and right mean next, up and
// left mean previous. With ids 3, 7, 9, next from 7 gives 9 and previous gives 3, while next from
// 9 gives S_FALSE and leaves `end` empty.
HRESULT MsaaClient::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (!end) return E_POINTER;
    VariantInit(end);
    if (!Model()) return kGone;
    AccessibleNode node;
    const int from = ChildId(start, &node);
    if (from < 0) return E_INVALIDARG;
    const std::vector<int> ids = ShownIds();
    int to = -1;
    if (from == 0) {
        // From the client area only into it; its siblings are the system's to tell.
        if (direction == NAVDIR_FIRSTCHILD && !ids.empty()) to = ids.front();
        if (direction == NAVDIR_LASTCHILD && !ids.empty()) to = ids.back();
    } else {
        const auto at = std::find(ids.begin(), ids.end(), from);
        const bool forward =
            direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT;
        const bool back =
            direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT;
        if (at != ids.end() && forward && at + 1 != ids.end()) to = *(at + 1);
        if (at != ids.end() && back && at != ids.begin()) to = *(at - 1);
    }
    if (to < 0) return S_FALSE;
    SetChild(end, to);
    return S_OK;
}

// The point goes from screen to client pixels, is tested against the client area there, and only
// then becomes layout units for the model. A hit of 0 is reported as the client area itself.
HRESULT MsaaClient::accHitTest(long x, long y, VARIANT* child) {
    if (!child) return E_POINTER;
    VariantInit(child);
    AccessibleModel* model = Model();
    if (!model) return kGone;
    POINT pt{x, y};
    ScreenToClient(link_->window, &pt);
    RECT client{};
    GetClientRect(link_->window, &client);
    if (!PtInRect(&client, pt)) return S_FALSE;
    SetChild(child, model->HitTest(link_->scale->ToLayout(pt)));
    return S_OK;
}

HRESULT MsaaClient::accDoDefaultAction(VARIANT child) {
    AccessibleModel* model = Model();
    if (!model) return kGone;
    AccessibleNode node;
    const int id = ChildId(child, &node);
    if (id < 0) return E_INVALIDARG;
    // Done from the window's own timer, after this call has returned to the reader.
    return id > 0 && model->DoDefaultAction(id) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

HRESULT MsaaClient::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT MsaaClient::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

// The first use takes the snapshot. Asking for 5 when 3 ids remain fills 3 items, sets `fetched`
// to 3 and returns S_FALSE.
HRESULT MsaaClient::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!items) return E_POINTER;
    if (!Model()) return kGone;
    if (!enumerating_) Reset();
    ULONG n = 0;
    while (n < count && cursor_ < enumerated_.size()) SetChild(&items[n++], enumerated_[cursor_++]);
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT MsaaClient::Skip(ULONG count) {
    if (!Model()) return kGone;
    if (!enumerating_) Reset();
    // Stops at the end of the snapshot: with 3 ids and the cursor at 1, skipping 5 leaves it at 3.
    cursor_ = std::min<size_t>(enumerated_.size(), cursor_ + count);
    return cursor_ < enumerated_.size() ? S_OK : S_FALSE;
}

// A separate flag marks the snapshot as taken, because an empty list is a valid one and must not
// be taken again on each call.
HRESULT MsaaClient::Reset() {
    enumerated_ = ShownIds();
    cursor_ = 0;
    enumerating_ = true;
    return S_OK;
}

HRESULT MsaaClient::Clone(IEnumVARIANT** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    if (!Model()) return kGone;
    // The copy begins with one reference, which passes to the caller. It gets its own snapshot and
    // cursor, so the two then advance independently, but it shares the link and notices the
    // window's end as this object does.
    auto* clone = new (std::nothrow) MsaaClient(link_);
    if (!clone) return E_OUTOFMEMORY;
    clone->enumerated_ = enumerated_;
    clone->cursor_ = cursor_;
    clone->enumerating_ = enumerating_;
    *copy = static_cast<IEnumVARIANT*>(clone);
    return S_OK;
}

}  // namespace toolkit
