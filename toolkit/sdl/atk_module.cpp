// The AT-SPI module's entry: ATK's root is the application object of atk_tree.h, atk-bridge
// carries the tree to the bus, and each window the driver hands over gets its tree.
#include "atk_module.h"

#include "atk_tree.h"  // windows.h before GLib

#include <atk-bridge.h>

#include <map>
#include <memory>

namespace {

AtkObject* Root() { return toolkit::AtkApplication(); }
const gchar* ToolkitName() { return "Sonvira DirectUI"; }
const gchar* ToolkitVersion() { return "1.0"; }

class Module final : public toolkit::AtkModule {
public:
    void AddWindow(HWND window, toolkit::AccessibleModel* model) override {
        trees_.erase(window);
        trees_[window] = std::make_unique<toolkit::AtkTree>(window, model);
    }
    void RemoveWindow(HWND window) override { trees_.erase(window); }
    void WindowActivated(HWND window, bool active) override {
        const auto it = trees_.find(window);
        if (it != trees_.end()) it->second->OnActivated(active);
    }

private:
    std::map<HWND, std::unique_ptr<toolkit::AtkTree>> trees_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) toolkit::AtkModule* SonviraStartAtk() {
    // Never destroyed: readers may hold the objects to the end of the process.
    static toolkit::AtkModule* module = []() -> toolkit::AtkModule* {
        // ATK asks its AtkUtil where the tree starts; the bridge asks ATK.
        auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
        util->get_root = Root;
        util->get_toolkit_name = ToolkitName;
        util->get_toolkit_version = ToolkitVersion;
        if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return nullptr;
        return new Module();
    }();
    return module;
}
