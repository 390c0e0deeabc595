// A manager holding the window's real layout, read from the resources built into the test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "UIModel.h"
#include "fake_render.h"

class RealLayout : public ::testing::Test {
protected:
    void SetUp() override {
        CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        ASSERT_TRUE(manager.LoadLayout(L"133", LAYOUT_FROM_RESOURCES));
        manager.Init(&host, &render);
        manager.AddNotifier(&notifier);
    }

    // The control at a path of child indices from the root.
    CControlUI* At(const std::vector<int>& path) const {
        CControlUI* control = manager.GetRoot();
        for (int index : path) {
            auto* container = dynamic_cast<CContainerUI*>(control);
            if (!container) return nullptr;
            control = container->GetItemAt(index);
        }
        return control;
    }
    CTabLayoutUI* Tab(LPCWSTR name) const {
        return dynamic_cast<CTabLayoutUI*>(manager.FindControl(name));
    }
    CButtonUI* Button(LPCWSTR name) const {
        return dynamic_cast<CButtonUI*>(manager.FindControl(name));
    }
    void Click(POINT down, POINT up) {
        manager.OnMouseMove(down);
        manager.OnLButtonDown(down);
        manager.OnMouseMove(up);
        manager.OnLButtonUp(up);
    }

    FakeRender render;
    FakeHost host;
    RecordingNotifier notifier;
    CPaintManagerUI manager;
};
