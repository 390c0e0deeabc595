/*
 * Turns the bytes of an XML layout into window attributes, numbered fonts and a tree of controls.
 * ReadLayout parses and checks the document, then hands the Window element's attributes to
 * ApplyWindowAttribute, its Font children to ReadFont, and the other children to BuildControl
 * until one yields a root. BuildControl recurses over the elements and makes each control through
 * CreateControl. Everything gathers in a local LayoutDocument that is moved to the caller as the
 * last step, so a failure on the way leaves the caller's document as it was.
 */
#include "UIMarkup.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "UIButton.h"
#include "UIContainer.h"
#include "UIGifAnim.h"
#include "UILabel.h"

namespace toolkit {

namespace {

std::wstring Wide(const char* utf8) { return Utf8ToWide(utf8); }

void ApplyWindowAttribute(const std::string& name, const std::wstring& value,
                          WindowAttributes* window) {
    // A name that matches no branch is ignored, and when a name is repeated the last usable value
    // wins.
    if (name == "size") {
        window->initSize = ParseSize(value);
    } else if (name == "sizebox") {
        window->sizeBox = ParseRect(value);
    } else if (name == "caption") {
        window->caption = ParseRect(value);
    } else if (name == "showshadow") {
        window->showShadow = ParseBool(value);
    } else if (name == "shadowsize") {
        const int size = ParseInt(value);
        // A size out of range is dropped, not clamped: "25" leaves the earlier value, 0 by
        // default.
        if (size >= -20 && size <= 20) window->shadowSize = size;
    } else if (name == "shadowposition") {
        const POINT at = ParsePoint(value);
        // Both coordinates must be in range, or the whole point is dropped: "5,30" doesn't set x
        // to 5.
        if (at.x >= -20 && at.x <= 20 && at.y >= -20 && at.y <= 20) window->shadowPosition = at;
    } else if (name == "shadowcolor") {
        window->shadowColor = ParseColor(value);
    }
}

// Fonts are numbered by their order; an "id" attribute has no say in it.
void ReadFont(const pugi::xml_node& node, LayoutDocument* doc) {
    TFontInfo font;
    bool isDefault = false;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string name = a.name();
        if (name == "name")
            font.face = Wide(a.value());
        else if (name == "size")
            font.size = ParseInt(Wide(a.value()));
        else if (name == "bold")
            font.bold = ParseBool(Wide(a.value()));
        else if (name == "default")
            isDefault = ParseBool(Wide(a.value()));
    }
    // Taken before the push, so the size is this font's own index: the third font gets 2. With
    // several defaults the last one wins.
    if (isDefault) doc->defaultFont = static_cast<int>(doc->fonts.size());
    doc->fonts.push_back(font);
}

// Deeper trees than this are refused: building, layout and painting recurse.
constexpr int kMaxDepth = 256;

// Builds the control of an element: first its children, then its attributes in the order
// they are written. Null for an element the toolkit doesn't know; `tooDeep` is set when the
// tree nests deeper than kMaxDepth.
std::unique_ptr<CControlUI> BuildControl(const pugi::xml_node& node, int depth, bool* tooDeep) {
    // The root is built at depth 1, so 256 nested levels pass and the 257th sets the flag.
    if (depth > kMaxDepth) {
        *tooDeep = true;
        return nullptr;
    }
    std::unique_ptr<CControlUI> control = CreateControl(node.name());
    // The children of an unknown element are never visited, so its whole subtree goes with it.
    if (!control) return nullptr;
    // Only containers have their child elements read; those inside any other control are ignored.
    if (auto* container = dynamic_cast<CContainerUI*>(control.get())) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::unique_ptr<CControlUI> built = BuildControl(child, depth + 1, tooDeep))
                container->Add(built.release());
            // A null child can also mean an unknown element, which is merely skipped, so the flag
            // decides. Returning here unwinds every level.
            if (*tooDeep) return nullptr;
        }
    }
    // A container already holds its children when its attributes are set.
    for (const pugi::xml_attribute& a : node.attributes())
        control->SetAttribute(Wide(a.name()).c_str(), Wide(a.value()).c_str());
    return control;
}

}  // namespace

// Names match exactly, case included: "button" gives null.
std::unique_ptr<CControlUI> CreateControl(const std::string& element) {
    if (element == "VerticalLayout") return std::make_unique<CVerticalLayoutUI>();
    if (element == "HorizontalLayout") return std::make_unique<CHorizontalLayoutUI>();
    if (element == "TabLayout") return std::make_unique<CTabLayoutUI>();
    if (element == "Label") return std::make_unique<CLabelUI>();
    if (element == "Text") return std::make_unique<CTextUI>();
    if (element == "Button") return std::make_unique<CButtonUI>();
    if (element == "GifAnim") return std::make_unique<CGifAnimUI>();
    return nullptr;
}

bool ReadLayout(const void* data, size_t size, size_t maxBytes, LayoutDocument* out,
                std::string* error) {
    // Returns false so that a failed check can report and leave in one statement; `error` may be
    // null.
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!data || !out) return fail("no layout");
    // Checked before parsing, so an oversized document costs no parsing work or memory.
    if (size > maxBytes)
        return fail("the layout is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " accepted");
    const char* text = static_cast<const char*>(data);
    // The byte offset in a parse error counts from after the mark, so it is 3 less than the
    // position in the input.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3, size -= 3;

    // The default options leave out the declaration and comments, and the elements a
    // comment encloses with them.
    pugi::xml_document xml;
    // load_buffer parses a private copy, so the caller's bytes aren't changed.
    const pugi::xml_parse_result parsed =
        xml.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return fail(std::string("the layout isn't well-formed XML: ") + parsed.description() +
                    " at byte " + std::to_string(parsed.offset));

    pugi::xml_node window;
    for (const pugi::xml_node& node : xml.children()) {
        if (node.type() != pugi::node_element) continue;
        // pugixml accepts several top-level elements, so the single root has to be enforced here.
        if (window) return fail("the layout has more than one root element");
        window = node;
    }
    if (!window || std::strcmp(window.name(), "Window") != 0)
        return fail("the layout's root element isn't Window");

    LayoutDocument doc;
    bool tooDeep = false;
    for (const pugi::xml_attribute& a : window.attributes())
        ApplyWindowAttribute(a.name(), Wide(a.value()), &doc.window);
    // Fonts may stand before or after the control. An unknown element leaves the root null and the
    // next sibling gets its turn; once a root exists, further controls are ignored.
    for (const pugi::xml_node& child : window.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "Font") == 0)
            ReadFont(child, &doc);
        else if (!doc.root)
            doc.root = BuildControl(child, 1, &tooDeep);
    }
    // Tested before the root, since a tree refused for its depth also comes back null and would be
    // reported as holding no known control.
    if (tooDeep)
        return fail("the layout nests deeper than " + std::to_string(kMaxDepth) + " elements");
    if (!doc.root) return fail("the layout's Window holds no control the toolkit knows");
    *out = std::move(doc);
    return true;
}

}  // namespace toolkit
