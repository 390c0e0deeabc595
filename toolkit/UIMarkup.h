// The layout reader: a layout document (XML, UTF-8) into window attributes, fonts and a
// control tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UIControl.h"
#include "UIRender.h"
#include "windows.h"

namespace toolkit {

// What the Window element sets.
struct WindowAttributes {
    SIZE initSize{};
    RECT sizeBox{};
    RECT caption{};
    bool showShadow = false;
    int shadowSize = 0;
    POINT shadowPosition{};
    DWORD shadowColor = 0;
};

struct LayoutDocument {
    WindowAttributes window;
    std::vector<TFontInfo> fonts;  // numbered by order
    int defaultFont = 0;
    std::unique_ptr<CControlUI> root;
};

// A control for an element name, or null for a name the toolkit doesn't know.
std::unique_ptr<CControlUI> CreateControl(const std::string& element);

// Reads a whole document. A leading byte-order mark is skipped. False (and `out` untouched)
// when it is larger than `maxBytes`, isn't well formed, or has no Window root with a control;
// `error`, when given, then says which.
bool ReadLayout(const void* data, size_t size, size_t maxBytes, LayoutDocument* out,
                std::string* error = nullptr);

}  // namespace toolkit
