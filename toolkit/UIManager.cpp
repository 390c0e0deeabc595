/*
 * Owns a window's control tree and carries it through loading, layout, painting and teardown. A
 * layout is first read into a separate document; only when that succeeds is the old tree torn down
 * and the new one attached to the manager, the render and the host. Layout is lazy: NeedUpdate
 * marks the places stale, and EnsureLayout brings them up to date before painting or looking up a
 * control. Host, render and notifiers are borrowed pointers that must outlive their use here,
 * while the root is owned and deleted in DetachTree.
 */
#include "UIManager.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "UIResources.h"
#include "UIValues.h"

namespace {

// One handle for all managers, null until SetInstance is called. Resource layouts are looked up
// through it, so it has to be set before they are loaded.
HINSTANCE g_instance = nullptr;

// The resource named by a decimal number, of type "xml", from the toolkit's module.
bool ReadLayoutResource(const std::wstring& source, const void** data, size_t* size) {
    const toolkit::ResourceBytes bytes =
        toolkit::FindResourceBytes(CPaintManagerUI::GetResourceDll(), source, L"xml");
    if (!bytes) return false;
    *data = bytes.data;
    *size = bytes.size;
    return true;
}

// A layout file; one byte more than the limit is enough to refuse it.
bool ReadLayoutFile(const std::wstring& source, std::string* bytes) {
    if (source.empty()) return false;
    std::ifstream in(toolkit::WideToUtf8(source), std::ios::binary);
    if (!in) return false;
    // The buffer is one byte over the limit, 4194305 bytes, so an oversized file arrives as limit
    // + 1 bytes and ReadLayout turns it down without the rest being read.
    bytes->resize(CPaintManagerUI::kMaxLayoutBytes + 1);
    in.read(&(*bytes)[0], static_cast<std::streamsize>(bytes->size()));
    // A file shorter than the buffer ends the read with the fail and end-of-file bits set, which
    // is the normal case; only bad() means a real read error. gcount then gives the length
    // actually read.
    if (in.bad()) return false;
    bytes->resize(static_cast<size_t>(in.gcount()));
    return true;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI()
    : m_accessible(std::make_unique<toolkit::AccessibleModel>(this)) {}

CPaintManagerUI::~CPaintManagerUI() {
    // Controls still holding timers give them back while the host is there.
    DetachTree();
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }
HINSTANCE CPaintManagerUI::GetResourceDll() { return g_instance; }

bool CPaintManagerUI::LoadLayout(const std::wstring& source, int kind, std::string* error) {
    // Holds the file's content while `data` points into it, so it has to live until
    // LoadLayoutFromMemory returns.
    std::string bytes;
    const void* data = nullptr;
    size_t size = 0;
    if (kind == LAYOUT_FROM_RESOURCES) {
        if (!ReadLayoutResource(source, &data, &size)) {
            if (error)
                *error = "no layout resource \"" + toolkit::WideToUtf8(source) + "\" of type xml";
            return false;
        }
    } else {
        if (!ReadLayoutFile(source, &bytes)) {
            if (error)
                *error = "can't read the layout file \"" + toolkit::WideToUtf8(source) + "\"";
            return false;
        }
        data = bytes.data();
        size = bytes.size();
    }
    return LoadLayoutFromMemory(data, size, error);
}

bool CPaintManagerUI::LoadLayoutFromMemory(const void* data, size_t size, std::string* error) {
    toolkit::LayoutDocument doc;
    // Everything is read into `doc` before any member changes, so a refused document leaves the
    // current tree and its fonts in use.
    if (!toolkit::ReadLayout(data, size, kMaxLayoutBytes, &doc, error)) return false;
    // The old root is deleted here, so a pointer to it kept by the program is dead after a
    // successful load. This has to come before m_root is overwritten, or the old tree would leak.
    DetachTree();
    m_window = doc.window;
    m_fonts = std::move(doc.fonts);
    m_defaultFont = doc.defaultFont;
    // Ownership passes from the unique_ptr to the raw pointer, which DetachTree deletes.
    m_root = doc.root.release();
    // The window takes the layout's size at once.
    if (m_window.initSize.cx > 0 && m_window.initSize.cy > 0) m_clientSize = m_window.initSize;
    AttachTree();
    return true;
}

SIZE CPaintManagerUI::GetInitSize() const { return m_window.initSize; }
RECT CPaintManagerUI::GetSizeBox() const { return m_window.sizeBox; }
RECT CPaintManagerUI::GetCaptionRect() const { return m_window.caption; }
bool CPaintManagerUI::IsShadowShown() const { return m_window.showShadow; }
int CPaintManagerUI::GetShadowSize() const { return m_window.shadowSize; }
POINT CPaintManagerUI::GetShadowPosition() const { return m_window.shadowPosition; }
DWORD CPaintManagerUI::GetShadowColor() const { return m_window.shadowColor; }
const std::vector<TFontInfo>& CPaintManagerUI::GetFonts() const { return m_fonts; }
int CPaintManagerUI::GetDefaultFont() const { return m_defaultFont; }

int CPaintManagerUI::ResolveFont(int font) const {
    if (font >= 0 && font < static_cast<int>(m_fonts.size())) return font;
    // Covers -1, the label's value when no font is set, as well as numbers past the end. The
    // default itself isn't range-checked, and with no fonts the result is no valid index, so
    // callers that index the list check for that first.
    return m_defaultFont;
}

void CPaintManagerUI::Init(IUIHost* host, IRender* render) {
    m_host = host;
    // Only a newly given render needs the fonts here; when a layout is loaded later, AttachTree
    // hands them over. They go first because the layout pass in AttachControls may measure text.
    if (render && render != m_render) render->SetFonts(m_fonts);
    m_render = render;
    AttachControls();
}

IUIHost* CPaintManagerUI::GetHost() const { return m_host; }
IRender* CPaintManagerUI::GetRender() const { return m_render; }

void CPaintManagerUI::SetClientSize(int cx, int cy) {
    m_clientSize = SIZE{std::max(0, cx), std::max(0, cy)};
    UpdateLayout();
    Invalidate(RECT{0, 0, m_clientSize.cx, m_clientSize.cy});
}

SIZE CPaintManagerUI::GetClientSize() const { return m_clientSize; }

void CPaintManagerUI::UpdateLayout() {
    // Cleared before the tree is laid out, so a NeedUpdate that comes during the pass still counts
    // and leads to another one later.
    m_layoutDirty = false;
    // The root always fills the client area.
    if (m_root) m_root->SetPos(RECT{0, 0, m_clientSize.cx, m_clientSize.cy});
}

// Only sets a flag, so showing or hiding ten controls in a row costs one layout pass, not ten.
void CPaintManagerUI::NeedUpdate() { m_layoutDirty = true; }

void CPaintManagerUI::EnsureLayout() const {
    // Laying out changes only the controls' places, which every caller reads through here.
    if (m_layoutDirty) const_cast<CPaintManagerUI*>(this)->UpdateLayout();
}

CControlUI* CPaintManagerUI::GetRoot() const { return m_root; }

CControlUI* CPaintManagerUI::FindControl(LPCWSTR name) const {
    if (!m_root || !name || !*name) return nullptr;
    EnsureLayout();  // the caller may ask the control for its place
    CControlUI* found = nullptr;
    m_root->Visit([&](CControlUI* c) {
        if (c->GetName() == name) found = c;
        // Returning true ends the visit, so the first match is kept when names repeat.
        return found != nullptr;
    });
    return found;
}

std::vector<toolkit::PictureName> CPaintManagerUI::GetPictures() const {
    std::vector<toolkit::PictureName> pictures;
    if (!m_root) return pictures;
    m_root->Visit([&](CControlUI* c) {
        c->CollectPictures(&pictures);
        return false;
    });
    return pictures;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    // Null is ignored, and so is a notifier already in the list; otherwise it would be told twice
    // of one event.
    if (notifier &&
        std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end())
        m_notifiers.push_back(notifier);
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), notifier),
                      m_notifiers.end());
}

void CPaintManagerUI::SendNotify(CControlUI* sender, LPCWSTR type, WPARAM wParam, LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = type ? type : L"";
    msg.pSender = sender;
    // The cast keeps the low 32 bits, so the stamp wraps after about 49.7 days. Compare two stamps
    // by their unsigned difference, not by which is larger.
    msg.dwTimestamp = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    msg.ptMouse = m_lastMouse;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // A notifier may add or remove notifiers; those given at the start are told.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    // A notifier removed by another one during this loop is still called from the copy, so it must
    // stay alive until the loop ends. They share one message, so a change made by one is seen by
    // the next.
    for (INotifyUI* notifier : notifiers) notifier->Notify(msg);
}

void CPaintManagerUI::Invalidate(const RECT& rect) {
    // Empty rectangles are dropped, as is the call made before a host is given.
    if (m_host && rect.left < rect.right && rect.top < rect.bottom) m_host->Invalidate(rect);
}

CControlUI* CPaintManagerUI::GetFocus() const { return m_focus; }
CControlUI* CPaintManagerUI::GetHot() const { return m_hot; }

void CPaintManagerUI::Paint(IRender& render, const RECT& dirty) {
    if (!m_root) return;
    EnsureLayout();
    m_root->DoPaint(render, dirty);
    RECT clip;
    if (!m_focusCue || !m_focus || !m_focus->IsVisible()) return;
    const FocusRing ring = m_focus->GetFocusRing();
    // Drawn after the whole tree, so that no control paints over the ring.
    if (toolkit::Intersect(ring.rect, dirty, &clip)) render.DrawFocusRing(ring, clip);
}

void CPaintManagerUI::AttachTree() {
    if (!m_root) return;
    // The controls must know their manager before OnAttach and layout run, because they reach the
    // render and fonts through it.
    m_root->SetManager(this, nullptr);
    if (m_render) m_render->SetFonts(m_fonts);
    AttachControls();
    Invalidate(RECT{0, 0, m_clientSize.cx, m_clientSize.cy});
}

void CPaintManagerUI::AttachControls() {
    if (!m_root) return;
    m_root->Visit([](CControlUI* c) {
        c->OnAttach();
        return false;
    });
    UpdateLayout();
}

void CPaintManagerUI::DetachTree() {
    HideToolTip();
    // These point into the tree, so they are cleared, and the accessible model is told, before the
    // controls are deleted. The tooltip is hidden first, while its target still exists.
    m_hot = m_pressed = m_focus = m_toolTipTarget = nullptr;
    m_accessible->OnTreeReplaced();
    delete m_root;
    m_root = nullptr;
}
