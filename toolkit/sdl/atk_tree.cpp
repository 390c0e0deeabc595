/*
 * Presents the toolkit's windows to screen readers as a tree of ATK objects: the application, a
 * frame for each window, and below it the controls of that window's model. Requests arrive through
 * ATK's function tables and are answered from the model's state at that moment; changes go the
 * other way, from the model's callbacks in AtkTree out as ATK signals. Control objects are made
 * when first needed and kept by id, so a control stays the same object until its window goes.
 * Readers may hold objects longer than that, so each one's pointer back to its tree is cleared
 * then and has to be checked before use. Nothing here takes a lock: all calls must come from one
 * thread.
 */
#include "atk_tree.h"

#include <errno.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native_window.h"

// The GObject types, by GObject's naming rules: a frame per window, a control, a control that
// shows text, and the application.
struct SvFrame {
    // GObject casts between an instance and its parent type by address alone, so the parent has to
    // stay the first member, here and in the structs below.
    AtkObject parent;
    toolkit::AtkTree* tree;  // null once the window has gone
};
struct SvFrameClass {
    AtkObjectClass parent;
};
struct SvControl {
    AtkObject parent;
    toolkit::AtkTree* tree;  // null once the window has gone
    int id;
};
struct SvControlClass {
    AtkObjectClass parent;
};
struct SvText {
    // Beginning with an SvControl lets the functions that cast to SvControl serve text objects as
    // well.
    SvControl parent;
};
struct SvTextClass {
    SvControlClass parent;
};
struct SvApplication {
    AtkObject parent;
};
struct SvApplicationClass {
    AtkObjectClass parent;
};

namespace {

using toolkit::AccessibleAction;
using toolkit::AccessibleNode;
using toolkit::AccessibleRole;

// The live trees in the order they were made. The position in this list is the window's child
// index under the application, so a tree that goes shifts the later ones down by one.
std::vector<toolkit::AtkTree*>& Trees() {
    static std::vector<toolkit::AtkTree*> trees;
    return trees;
}

AtkRole AtkRoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return ATK_ROLE_FRAME;
        case AccessibleRole::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::Link:
            return ATK_ROLE_LINK;
        case AccessibleRole::StatusText:
            return ATK_ROLE_STATUSBAR;
        case AccessibleRole::Animation:
            return ATK_ROLE_ANIMATION;
        case AccessibleRole::StaticText:
        default:
            // A role without a case of its own is read as plain text.
            return ATK_ROLE_LABEL;
    }
}

// The model's text (UCS-4 on Linux) as ATK takes it, and back.
std::string Utf8(const std::wstring& text) {
    gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.c_str()),
                                 static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    // The conversion gives null for a character that isn't valid Unicode; the whole text then
    // becomes empty.
    std::string out = utf8 ? utf8 : "";
    g_free(utf8);
    return out;
}

std::wstring Wide(const char* text) {
    if (!text) return L"";
    // This variant doesn't check its input, so the text must be valid UTF-8. The result ends in a
    // zero, which is where the string built from it stops.
    gunichar* ucs4 = g_utf8_to_ucs4_fast(text, -1, nullptr);
    std::wstring out(reinterpret_cast<const wchar_t*>(ucs4));
    g_free(ucs4);
    return out;
}

bool ShowsText(AccessibleRole role) {
    return role == AccessibleRole::StaticText || role == AccessibleRole::StatusText;
}

// Names and texts as ATK hands them out: UTF-8, owned by the object until the next call.
const gchar* Keep(AtkObject* object, const char* key, const std::wstring& text) {
    gchar* copy = g_strdup(Utf8(text).c_str());
    // Storing under the same key frees the copy kept before, so a pointer handed out earlier for
    // that key is dead from here on. The key keeps an object's name and description apart.
    g_object_set_data_full(G_OBJECT(object), key, copy, g_free);
    return copy;
}

bool WindowShown(HWND window) {
    // Without an SDL window the flags are 0, which counts as not shown.
    const Uint32 flags =
        window && window->SdlWindow() ? SDL_GetWindowFlags(window->SdlWindow()) : 0;
    return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED);
}

bool WindowActive(HWND window) {
    return window && window->SdlWindow() &&
           (SDL_GetWindowFlags(window->SdlWindow()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Layout units and device pixels as the driver's ScaleFactor converts them (UIScale.h), which
// this module can't call: it reaches the window's code only through virtual calls.
LONG FloorDiv(long long a, long long b) {
    // C++ division rounds towards zero, so negative values need a branch of their own to round
    // down: -3 / 4 gives -((3 + 3) / 4) = -1, not 0. The divisor must be positive.
    return static_cast<LONG>(a >= 0 ? a / b : -((-a + b - 1) / b));
}
// The scale is counted in quarters, and the added 2 rounds to the nearest pixel, halves upwards.
// At 5 quarters, 2 units are 2.5 pixels: (10 + 2) / 4 = 3.
LONG ToDevice(HWND window, LONG v) {
    return FloorDiv(static_cast<long long>(v) * window->Scale().Quarters() + 2, 4);
}
// The inverse that fits ToDevice: the largest unit whose device position isn't past v. At 5
// quarters, pixel 3 gives 13 / 5 = 2, and unit 2 starts at pixel 3; pixel 4 gives 17 / 5 = 3,
// which starts at pixel 4. Change the two together, or points near an edge fall to the wrong
// control.
LONG ToLayoutUnit(HWND window, LONG v) { return FloorDiv(4LL * v + 1, window->Scale().Quarters()); }

// A place in layout units in the coordinates ATK asks for.
void Extents(HWND window, const RECT& layout, AtkCoordType coords, gint* x, gint* y, gint* w,
             gint* h) {
    // The origin stays 0,0 for coordinates relative to the window.
    int left = 0, top = 0;
    if (coords == ATK_XY_SCREEN) SDL_GetWindowPosition(window->SdlWindow(), &left, &top);
    // The edges are converted, not the width and height, so that controls sharing an edge still
    // share it in pixels. At 5 quarters, a control from 1 to 2 covers pixels 1 to 3; its width of
    // 1 converted alone would be 1 and leave a gap.
    const RECT d{ToDevice(window, layout.left), ToDevice(window, layout.top),
                 ToDevice(window, layout.right), ToDevice(window, layout.bottom)};
    // Each result is optional: the caller may pass null for those it doesn't want.
    if (x) *x = left + d.left;
    if (y) *y = top + d.top;
    if (w) *w = d.right - d.left;
    if (h) *h = d.bottom - d.top;
}

// A point in ATK's coordinates in the window's layout units; false outside the window.
bool ToLayout(HWND window, gint x, gint y, AtkCoordType coords, POINT* pt) {
    int left = 0, top = 0, w = 0, h = 0;
    if (coords == ATK_XY_SCREEN) SDL_GetWindowPosition(window->SdlWindow(), &left, &top);
    SDL_GetWindowSize(window->SdlWindow(), &w, &h);
    x -= left;
    y -= top;
    // The right and bottom edges lie outside. With a window at 100 that is 300 wide, screen x 399
    // becomes 299 and is inside, while 400 becomes 300 and is not.
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    *pt = POINT{ToLayoutUnit(window, x), ToLayoutUnit(window, y)};
    return true;
}

// False in two cases: the window has gone, or the model doesn't find the id at present. Once it
// returns true, control->tree can be used without another check.
bool NodeOf(SvControl* control, AccessibleNode* node) {
    return control->tree && control->tree->Model()->Find(control->id, node);
}

std::vector<AccessibleNode> ChildrenOf(toolkit::AtkTree* tree) {
    // A frame whose window has gone simply has no children.
    if (!tree) return {};
    return tree->Model()->Children();
}

}  // namespace

// ---- A control -----------------------------------------------------------------------------

static void sv_control_component_init(AtkComponentIface* iface);
static void sv_control_action_init(AtkActionIface* iface);
// The macro also defines sv_control_get_type and sv_control_parent_class, which the code below
// uses.
G_DEFINE_TYPE_WITH_CODE(SvControl, sv_control, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, sv_control_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, sv_control_action_init))

static const gchar* sv_control_get_name(AtkObject* object) {
    AccessibleNode node;
    return NodeOf(reinterpret_cast<SvControl*>(object), &node) ? Keep(object, "sv-name", node.name)
                                                               : nullptr;
}

static const gchar* sv_control_get_description(AtkObject* object) {
    AccessibleNode node;
    if (!NodeOf(reinterpret_cast<SvControl*>(object), &node) || node.description.empty())
        return nullptr;
    return Keep(object, "sv-description", node.description);
}

// Searched anew for each call, because the model's list of children changes as controls are shown
// and hidden. A control that isn't in it has no index and gets -1.
static gint sv_control_get_index_in_parent(AtkObject* object) {
    auto* control = reinterpret_cast<SvControl*>(object);
    const std::vector<AccessibleNode> children = ChildrenOf(control->tree);
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].id == control->id) return static_cast<gint>(i);
    return -1;
}

static AtkStateSet* sv_control_ref_state_set(AtkObject* object) {
    // The base class makes the set, and the caller owns it; the code below only adds to it.
    AtkStateSet* states = ATK_OBJECT_CLASS(sv_control_parent_class)->ref_state_set(object);
    auto* control = reinterpret_cast<SvControl*>(object);
    // Has to come first: the states further down are read through the tree.
    if (!control->tree) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    AccessibleNode node;
    if (!NodeOf(control, &node)) return states;  // on a page not shown
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (WindowShown(control->tree->Window())) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (node.focusable) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    // The model's focused control counts as focused only while its window has the keyboard, so a
    // window in the background doesn't claim the reader's focus.
    if (node.focused && WindowActive(control->tree->Window()))
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    if (node.pressed) atk_state_set_add_state(states, ATK_STATE_PRESSED);
    if (node.animated) {
        atk_state_set_add_state(states, ATK_STATE_ANIMATED);
        atk_state_set_add_state(states, ATK_STATE_BUSY);
    }
    return states;
}

static AtkAttributeSet* sv_control_get_attributes(AtkObject* object) {
    AccessibleNode node;
    if (!NodeOf(reinterpret_cast<SvControl*>(object), &node)) return nullptr;
    if (node.role != AccessibleRole::StatusText) return nullptr;
    // A status line is a live region: readers speak what it says when it changes.
    auto* live = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    // The caller frees the list together with its names and values through g_free, so the strings
    // must be copies from GLib's allocator, not literals.
    live->name = g_strdup("live");
    live->value = g_strdup("polite");
    return g_slist_prepend(nullptr, live);
}

static void sv_control_class_init(SvControlClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    // Role and parent have no function here, since AtkTree::Control stores them in the object. The
    // functions for children are left to the base class, which makes a control a leaf.
    atk->get_name = sv_control_get_name;
    atk->get_description = sv_control_get_description;
    atk->get_index_in_parent = sv_control_get_index_in_parent;
    atk->ref_state_set = sv_control_ref_state_set;
    atk->get_attributes = sv_control_get_attributes;
}

static void sv_control_init(SvControl*) {}

static void sv_control_get_extents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h,
                                   AtkCoordType coords) {
    AccessibleNode node;
    auto* control = reinterpret_cast<SvControl*>(component);
    if (!NodeOf(control, &node)) {
        // ATK's convention for a place that isn't known.
        if (x) *x = -1;
        if (y) *y = -1;
        if (w) *w = -1;
        if (h) *h = -1;
        return;
    }
    Extents(control->tree->Window(), node.place, coords, x, y, w, h);
}

static gboolean sv_control_grab_focus(AtkComponent* component) {
    AccessibleNode node;
    auto* control = reinterpret_cast<SvControl*>(component);
    // A control that can't take the focus is refused here, without asking the model.
    if (!NodeOf(control, &node) || !node.focusable) return FALSE;
    return control->tree->Model()->Focus(control->id) ? TRUE : FALSE;
}

static void sv_control_component_init(AtkComponentIface* iface) {
    iface->get_extents = sv_control_get_extents;
    iface->grab_focus = sv_control_grab_focus;
}

static gint sv_control_get_n_actions(AtkAction* action) {
    // A control has one action at most, which is why the functions below accept index 0 alone.
    AccessibleNode node;
    return NodeOf(reinterpret_cast<SvControl*>(action), &node) &&
                   node.action != AccessibleAction::None
               ? 1
               : 0;
}

static gboolean sv_control_do_action(AtkAction* action, gint index) {
    auto* control = reinterpret_cast<SvControl*>(action);
    // Only the index and the window are checked here. Whether the control can act now is for the
    // model to decide, and its answer goes back to the reader.
    if (index != 0 || !control->tree) return FALSE;
    // Done from the window's own timer, after the reader's call has been answered.
    return control->tree->Model()->DoDefaultAction(control->id) ? TRUE : FALSE;
}

// The fixed name that programs can compare; people get the localized one below. Both are literals
// that outlive the call, so neither needs Keep.
static const gchar* sv_control_get_action_name(AtkAction* action, gint index) {
    AccessibleNode node;
    if (index != 0 || !NodeOf(reinterpret_cast<SvControl*>(action), &node)) return nullptr;
    switch (node.action) {
        case AccessibleAction::Press:
            return "click";
        case AccessibleAction::Jump:
            return "jump";
        default:
            return nullptr;
    }
}

static const gchar* sv_control_get_localized_name(AtkAction* action, gint index) {
    AccessibleNode node;
    if (index != 0 || !NodeOf(reinterpret_cast<SvControl*>(action), &node)) return nullptr;
    switch (node.action) {
        case AccessibleAction::Press:
            return "按下";
        case AccessibleAction::Jump:
            return "跳转";
        default:
            return nullptr;
    }
}

static void sv_control_action_init(AtkActionIface* iface) {
    iface->get_n_actions = sv_control_get_n_actions;
    iface->do_action = sv_control_do_action;
    iface->get_name = sv_control_get_action_name;
    iface->get_localized_name = sv_control_get_localized_name;
}

// ---- A control that shows text -------------------------------------------------------------

static void sv_text_text_init(AtkTextIface* iface);
// Derived from the control type, it inherits all of its functions and adds AtkText.
// OnStatusChanged recognises text controls by that interface.
G_DEFINE_TYPE_WITH_CODE(SvText, sv_text, sv_control_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, sv_text_text_init))

static void sv_text_class_init(SvTextClass*) {}
static void sv_text_init(SvText*) {}

// What a text control shows is its node's name; it reads as empty once the control can't be found.
static std::string TextOf(AtkText* text) {
    AccessibleNode node;
    return NodeOf(reinterpret_cast<SvControl*>(text), &node) ? Utf8(node.name) : std::string();
}

static gchar* sv_text_get_text(AtkText* text, gint start, gint end) {
    const std::string all = TextOf(text);
    // Offsets count characters, not bytes: "加载中" has length 3, though it takes 9 bytes.
    const glong length = g_utf8_strlen(all.c_str(), -1);
    // A negative end means the end of the text. After this line end lies between 0 and length,
    // which the clamp below needs for its bounds to be in order.
    if (end < 0 || end > length) end = static_cast<gint>(length);
    // A start past the end gives an empty string: start 5 with end 2 becomes 2 to 2. The caller
    // frees the result.
    start = std::clamp<gint>(start, 0, end);
    return g_utf8_substring(all.c_str(), start, end);
}

static gint sv_text_get_character_count(AtkText* text) {
    return static_cast<gint>(g_utf8_strlen(TextOf(text).c_str(), -1));
}

static gint sv_text_get_caret_offset(AtkText*) { return 0; }

// One line of text: a character is a character, every larger unit is the whole line.
static gchar* sv_text_get_string_at_offset(AtkText* text, gint offset,
                                           AtkTextGranularity granularity, gint* start, gint* end) {
    const gint length = sv_text_get_character_count(text);
    // An offset equal to the length is accepted, as the place after the last character. With 3
    // characters, offset 3 asked by character gives the empty range 3 to 3, and asked by any
    // larger unit the whole line; offset 4 ends here.
    if (offset < 0 || offset > length) {
        *start = *end = 0;
        return g_strdup("");
    }
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        *start = offset;
        *end = std::min(offset + 1, length);
    } else {
        *start = 0;
        *end = length;
    }
    return sv_text_get_text(text, *start, *end);
}

static void sv_text_text_init(AtkTextIface* iface) {
    iface->get_text = sv_text_get_text;
    iface->get_character_count = sv_text_get_character_count;
    iface->get_caret_offset = sv_text_get_caret_offset;
    iface->get_string_at_offset = sv_text_get_string_at_offset;
}

// ---- A window ------------------------------------------------------------------------------

static void sv_frame_component_init(AtkComponentIface* iface);
// AtkWindow has no functions to fill in. Implementing it gives the frame the "activate" and
// "deactivate" signals that OnActivated emits.
static void sv_frame_window_init(AtkWindowIface*) {}
G_DEFINE_TYPE_WITH_CODE(SvFrame, sv_frame, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, sv_frame_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, sv_frame_window_init))

static toolkit::AtkTree* TreeOf(gpointer frame) { return reinterpret_cast<SvFrame*>(frame)->tree; }

static const gchar* sv_frame_get_name(AtkObject* object) {
    toolkit::AtkTree* tree = TreeOf(object);
    if (!tree || !tree->Window()->SdlWindow()) return nullptr;
    // Read from SDL on each call, so a changed title is seen the next time a reader asks. It
    // passes through Wide only because Keep takes wide strings.
    return Keep(object, "sv-name", Wide(SDL_GetWindowTitle(tree->Window()->SdlWindow())));
}

static gint sv_frame_get_n_children(AtkObject* object) {
    return static_cast<gint>(ChildrenOf(TreeOf(object)).size());
}

static AtkObject* sv_frame_ref_child(AtkObject* object, gint index) {
    toolkit::AtkTree* tree = TreeOf(object);
    const std::vector<AccessibleNode> children = ChildrenOf(tree);
    // The reader's index may come from an older list, so it is checked against the current one.
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
    AtkObject* child = tree->Control(children[static_cast<size_t>(index)].id);
    // The caller gets a reference of its own; the one the tree holds stays with controls_.
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

static gint sv_frame_get_index_in_parent(AtkObject* object) {
    const std::vector<toolkit::AtkTree*>& trees = Trees();
    // A frame whose window has gone looks for null, which is never in the list, and so gets -1.
    const auto at = std::find(trees.begin(), trees.end(), TreeOf(object));
    return at == trees.end() ? -1 : static_cast<gint>(at - trees.begin());
}

static AtkStateSet* sv_frame_ref_state_set(AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(sv_frame_parent_class)->ref_state_set(object);
    toolkit::AtkTree* tree = TreeOf(object);
    if (!tree) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    // A minimised window loses both states, while a control the model still finds stays VISIBLE
    // and loses only SHOWING.
    if (WindowShown(tree->Window())) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (WindowActive(tree->Window())) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    return states;
}

static void sv_frame_class_init(SvFrameClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = sv_frame_get_name;
    atk->get_n_children = sv_frame_get_n_children;
    atk->ref_child = sv_frame_ref_child;
    atk->get_index_in_parent = sv_frame_get_index_in_parent;
    atk->ref_state_set = sv_frame_ref_state_set;
}

static void sv_frame_init(SvFrame*) {}

static void sv_frame_get_extents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h,
                                 AtkCoordType coords) {
    toolkit::AtkTree* tree = TreeOf(component);
    if (!tree || !tree->Window()->SdlWindow()) {
        if (x) *x = -1;
        if (y) *y = -1;
        if (w) *w = -1;
        if (h) *h = -1;
        return;
    }
    int left = 0, top = 0, width = 0, height = 0;
    if (coords == ATK_XY_SCREEN) SDL_GetWindowPosition(tree->Window()->SdlWindow(), &left, &top);
    // SDL's size is used as it is; only the controls' places are in layout units and need
    // converting.
    SDL_GetWindowSize(tree->Window()->SdlWindow(), &width, &height);
    if (x) *x = left;
    if (y) *y = top;
    if (w) *w = width;
    if (h) *h = height;
}

static AtkObject* sv_frame_ref_accessible_at_point(AtkComponent* component, gint x, gint y,
                                                   AtkCoordType coords) {
    toolkit::AtkTree* tree = TreeOf(component);
    POINT pt{};
    if (!tree || !ToLayout(tree->Window(), x, y, coords, &pt)) return nullptr;
    // Control turns an id of 0 or less into null, so such an answer from the hit test reaches the
    // reader as no object.
    AtkObject* hit = tree->Control(tree->Model()->HitTest(pt));
    return hit ? ATK_OBJECT(g_object_ref(hit)) : nullptr;
}

static void sv_frame_component_init(AtkComponentIface* iface) {
    iface->get_extents = sv_frame_get_extents;
    iface->ref_accessible_at_point = sv_frame_ref_accessible_at_point;
}

// ---- The application -----------------------------------------------------------------------

G_DEFINE_TYPE(SvApplication, sv_application, ATK_TYPE_OBJECT)

static gint sv_application_get_n_children(AtkObject*) { return static_cast<gint>(Trees().size()); }

static AtkObject* sv_application_ref_child(AtkObject*, gint index) {
    const std::vector<toolkit::AtkTree*>& trees = Trees();
    if (index < 0 || static_cast<size_t>(index) >= trees.size()) return nullptr;
    // As with a frame's children, the reference added here belongs to the caller.
    return ATK_OBJECT(g_object_ref(trees[static_cast<size_t>(index)]->Frame()));
}

static void sv_application_class_init(SvApplicationClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = sv_application_get_n_children;
    atk->ref_child = sv_application_ref_child;
}

static void sv_application_init(SvApplication*) {}

// ---- The tree ------------------------------------------------------------------------------

namespace toolkit {

AtkObject* AtkApplication() {
    // Made on the first call and never released: the frames name it as their parent, and window
    // changes are signalled on it.
    static AtkObject* application = [] {
        auto* object = ATK_OBJECT(g_object_new(sv_application_get_type(), nullptr));
        atk_object_set_role(object, ATK_ROLE_APPLICATION);
        // The C library's name for the running program without its directory; errno.h declares it.
        atk_object_set_name(object, program_invocation_short_name);
        return object;
    }();
    return application;
}

AtkTree::AtkTree(HWND window, AccessibleModel* model) : window_(window), model_(model) {
    auto* frame = static_cast<SvFrame*>(g_object_new(sv_frame_get_type(), nullptr));
    // GObject hands out the instance zeroed, so until this line the frame would answer as if its
    // window had gone.
    frame->tree = this;
    frame_ = ATK_OBJECT(frame);
    atk_object_set_role(frame_, ATK_ROLE_FRAME);
    atk_object_set_parent(frame_, AtkApplication());
    // Listed before the signal below, so that a listener asking the application for the new child
    // finds it. The new tree is the last one: as the third it has index 2.
    Trees().push_back(this);
    model_->AddListener(this);
    g_signal_emit_by_name(AtkApplication(), "children-changed::add",
                          static_cast<gint>(Trees().size() - 1), frame_);
}

AtkTree::~AtkTree() {
    // Done first, so that the model doesn't call into a tree being taken apart. The model must
    // therefore still exist when its tree is destroyed.
    model_->RemoveListener(this);
    const std::vector<AtkTree*>::iterator at = std::find(Trees().begin(), Trees().end(), this);
    // Taken before the erase, as the signal further down reports the place the window had.
    const gint index = static_cast<gint>(at - Trees().begin());
    Trees().erase(at);
    // Readers may still hold the objects: from now on they are defunct.
    for (auto& [id, object] : controls_) {
        // Cleared before the notification: a listener that asks for the states in response then
        // gets DEFUNCT, and no longer reaches the model through this tree.
        reinterpret_cast<SvControl*>(object)->tree = nullptr;
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        // Gives up only the tree's reference; the object lives on for as long as a reader holds
        // one.
        g_object_unref(object);
    }
    reinterpret_cast<SvFrame*>(frame_)->tree = nullptr;
    g_signal_emit_by_name(AtkApplication(), "children-changed::remove", index, frame_);
    atk_object_notify_state_change(frame_, ATK_STATE_DEFUNCT, TRUE);
    // Last, because the two signals above still need the frame.
    g_object_unref(frame_);
}

// Returns the object for an id, made on the first request. The tree keeps the reference, so
// callers that pass the object on to ATK must add their own.
AtkObject* AtkTree::Control(int id) {
    if (id <= 0) return nullptr;
    const auto known = controls_.find(id);
    // Returned even when the model doesn't find the control at the moment, so that hiding it can
    // still be announced; its functions then report it as not visible.
    if (known != controls_.end()) return known->second;
    AccessibleNode node;
    if (!model_->Find(id, &node)) return nullptr;
    // The type and the role are fixed here from the node's role at this time, and a later change
    // of role isn't followed.
    auto* control = static_cast<SvControl*>(
        g_object_new(ShowsText(node.role) ? sv_text_get_type() : sv_control_get_type(), nullptr));
    control->tree = this;
    control->id = id;
    AtkObject* object = ATK_OBJECT(control);
    atk_object_set_role(object, AtkRoleOf(node.role));
    atk_object_set_parent(object, frame_);
    // Takes over the reference from g_object_new; the destructor releases it.
    controls_[id] = object;
    return object;
}

void AtkTree::OnActivated(bool active) {
    // Announced both as a state of the frame and as a window signal, since readers may listen for
    // either.
    atk_object_notify_state_change(frame_, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(frame_, active ? "activate" : "deactivate");
}

void AtkTree::OnFocusMoved(int id) {
    if (id == focused_) return;
    // The old control loses the focus before the new one gains it, so a listener never counts two.
    // Moving from 3 to 5 reports 3 as FALSE, then 5 as TRUE; moving from 3 to 0 reports only the
    // loss.
    if (AtkObject* before = Control(focused_))
        atk_object_notify_state_change(before, ATK_STATE_FOCUSED, FALSE);
    focused_ = id;
    if (AtkObject* now = Control(id)) atk_object_notify_state_change(now, ATK_STATE_FOCUSED, TRUE);
}

void AtkTree::OnStatusChanged(int id) {
    AtkObject* object = Control(id);
    if (!object || !ATK_IS_TEXT(object)) return;
    // All of the line is new: what it said goes, what it says comes, in one piece.
    gchar* said = static_cast<gchar*>(g_object_get_data(G_OBJECT(object), "sv-said"));
    // Nothing has been kept the first time, so then only the insertion is sent. Going from "加载中"
    // to "完成" removes 3 characters at 0 and inserts 2 at 0.
    if (said && *said)
        g_signal_emit_by_name(object, "text-remove::system", 0,
                              static_cast<gint>(g_utf8_strlen(said, -1)), said);
    // Comes from sv_text_get_text as a new string, which this function has to free or hand on.
    gchar* now = atk_text_get_text(ATK_TEXT(object), 0, -1);
    g_signal_emit_by_name(object, "text-insert::system", 0,
                          static_cast<gint>(g_utf8_strlen(now, -1)), now);
    // The object takes over the new text for the next comparison and frees the old one, so said
    // can't be used after this line.
    g_object_set_data_full(G_OBJECT(object), "sv-said", now, g_free);
    // The text of the control is its accessible name as well, so the name has changed with it.
    g_object_notify(G_OBJECT(object), "accessible-name");
}

void AtkTree::OnShownChanged(int id, bool shown) {
    AtkObject* object = Control(id);
    if (!object) {
        // Hidden before a reader ever asked for it: there is nothing to tell.
        return;
    }
    // VISIBLE follows the control alone; SHOWING also needs the window to be on screen, so a
    // control shown in a minimised window gets only the first.
    atk_object_notify_state_change(object, ATK_STATE_VISIBLE, shown);
    atk_object_notify_state_change(object, ATK_STATE_SHOWING, shown && WindowShown(window_));
    // A shown control is sent with its place among the model's current children, a hidden one with
    // -1 in place of an index.
    g_signal_emit_by_name(frame_, shown ? "children-changed::add" : "children-changed::remove",
                          shown ? sv_control_get_index_in_parent(object) : -1, object);
}

}  // namespace toolkit
