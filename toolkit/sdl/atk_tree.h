// A window's controls on AT-SPI, the Linux accessibility bus, through ATK: a frame for the
// window whose children are the model's controls (UIAccessible.h), each an AtkObject with
// its role, name, states, place (AtkComponent), default action (AtkAction) and, for text,
// AtkText; and the model's news as ATK signals, which atk-bridge (atk_bridge.h) carries to
// the bus: focus, text changes of status lines, children shown and hidden.
#pragma once

// windows.h first: GLib keeps the TRUE and FALSE it finds.
#include "windows.h"

#include <atk/atk.h>

#include <map>
#include <string>

#include "UIAccessible.h"

namespace toolkit {

class AtkTree final : public IAccessibleListener {
public:
    AtkTree(HWND window, AccessibleModel* model);
    ~AtkTree() override;
    AtkTree(const AtkTree&) = delete;
    AtkTree& operator=(const AtkTree&) = delete;

    // The window's frame; lives as long as the tree (objects readers still hold outlive it,
    // defunct).
    AtkObject* Frame() const { return frame_; }
    // The object of the model's control `id`, the same one each time; null for no control.
    AtkObject* Control(int id);

    HWND Window() const { return window_; }
    AccessibleModel* Model() const { return model_; }
    // The window has gained or lost the keyboard.
    void OnActivated(bool active);

    void OnFocusMoved(int id) override;
    void OnStatusChanged(int id) override;
    void OnShownChanged(int id, bool shown) override;

private:
    HWND window_;
    AccessibleModel* model_;
    AtkObject* frame_ = nullptr;
    std::map<int, AtkObject*> controls_;
    int focused_ = 0;
};

// The application object at the top of the tree: every window's frame below it.
AtkObject* AtkApplication();

}  // namespace toolkit
