// Buttons on the window's real layout: states, the click rules, focus and notifications;
// and the calls the program makes on the tree.
#include "real_layout.h"

namespace {

const POINT kRepair{229, 126};  // the page button of tab_status
const POINT kHelp{30, 345};     // the footer's first button
const POINT kBeside{50, 126};   // a placeholder beside the page button
const POINT kClose{445, 10};

// Selects a page from inside a notification, as the program does on a click.
class PageSwitcher : public INotifyUI {
public:
    explicit PageSwitcher(CTabLayoutUI* tab) : tab_(tab) {}
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"click") tab_->SelectItem(4);
    }

private:
    CTabLayoutUI* tab_;
};

}  // namespace

TEST_F(RealLayout, ClickNeedsPressAndReleaseInsideTheSameButton) {
    struct Case {
        POINT down, up;
        bool clicks;
        const char* what;
    };
    const Case cases[] = {
        {kRepair, kRepair, true, "press and release inside"},
        {kRepair, POINT{170, 70}, true, "released elsewhere inside the button"},
        {kRepair, kBeside, false, "released outside"},
        {kBeside, kRepair, false, "pressed outside"},
        {kRepair, kHelp, false, "released on another button"},
        {kHelp, kRepair, false, "pressed on another button"},
    };
    for (const Case& c : cases) {
        notifier.seen.clear();
        Click(c.down, c.up);
        EXPECT_EQ(notifier.seen.size(), c.clicks ? 1u : 0u) << c.what;
        if (c.clicks && !notifier.seen.empty()) {
            EXPECT_EQ(notifier.seen[0].first, L"click");
            EXPECT_EQ(notifier.seen[0].second, Button(L"repairbtn"));
        }
    }
}

TEST_F(RealLayout, EveryNotifierHearsTheClickWithItsSender) {
    RecordingNotifier second;
    manager.AddNotifier(&second);
    manager.AddNotifier(&second);  // once is enough
    Click(kHelp, kHelp);
    ASSERT_EQ(notifier.seen.size(), 1u);
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(second.seen[0].first, L"click");
    EXPECT_EQ(second.seen[0].second->GetName(), L"help");
}

TEST_F(RealLayout, ButtonStatesFollowThePointer) {
    CButtonUI* close = Button(L"closebtn");
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_NORMAL);
    manager.OnMouseMove(kClose);
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_HOT);
    manager.OnLButtonDown(kClose);
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_PUSHED);
    manager.OnMouseMove(POINT{300, 10});  // held, dragged off
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_NORMAL);
    manager.OnMouseMove(POINT{440, 15});  // and back on
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_PUSHED);
    manager.OnLButtonUp(POINT{440, 15});
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_HOT);
    EXPECT_EQ(notifier.seen.size(), 1u);
    manager.OnMouseLeave();
    EXPECT_EQ(close->GetState(), CButtonUI::STATE_NORMAL);

    // The pushed state has no picture of its own on the page buttons: the normal one shows.
    manager.OnMouseMove(kRepair);
    manager.OnLButtonDown(kRepair);
    EXPECT_EQ(Button(L"repairbtn")->GetState(), CButtonUI::STATE_PUSHED);
    EXPECT_EQ(Button(L"repairbtn")->GetStateImage().res, L"141");
    // Over the border the button isn't hot.
    manager.OnLButtonUp(kRepair);
    manager.OnMouseMove(POINT{445, 1});
    EXPECT_EQ(Button(L"closebtn")->GetState(), CButtonUI::STATE_NORMAL);
    EXPECT_EQ(manager.GetHot(), nullptr);
}

TEST_F(RealLayout, SpaceAndEnterClickTheFocusedButtonTabMovesTheFocus) {
    manager.OnKeyDown(VK_SPACE);
    EXPECT_TRUE(notifier.seen.empty());  // nothing has the focus yet

    const std::wstring order[] = {L"minbtn",           L"closebtn", L"repairbtn", L"help",
                                  L"official-website", L"support",  L"minbtn"};
    for (const std::wstring& name : order) {
        manager.OnKeyDown(VK_TAB);
        ASSERT_NE(manager.GetFocus(), nullptr);
        EXPECT_EQ(manager.GetFocus()->GetName(), name);
    }
    manager.OnKeyDown(VK_SPACE);
    manager.OnKeyDown(VK_RETURN);
    manager.OnKeyDown('A');
    ASSERT_EQ(notifier.seen.size(), 2u);
    EXPECT_EQ(notifier.seen[1].first, L"click");
    EXPECT_EQ(notifier.seen[1].second, Button(L"minbtn"));

    // The hidden page buttons are skipped; a focused button that is hidden clicks no more.
    Tab(L"tab_status")->SelectItem(5);
    manager.OnKeyDown(VK_TAB);  // closebtn
    manager.OnKeyDown(VK_TAB);
    EXPECT_EQ(manager.GetFocus()->GetName(), L"rerestorebtn");
    Tab(L"tab_status")->SelectItem(4);
    notifier.seen.clear();
    manager.OnKeyDown(VK_RETURN);
    EXPECT_TRUE(notifier.seen.empty());
    manager.OnKeyDown(VK_TAB);
    EXPECT_EQ(manager.GetFocus()->GetName(), L"minbtn");
}

TEST_F(RealLayout, AClickThatSwitchesThePageLeavesNoStaleState) {
    PageSwitcher switcher(Tab(L"tab_status"));
    manager.AddNotifier(&switcher);
    Click(kRepair, kRepair);
    EXPECT_EQ(Tab(L"tab_status")->GetCurSel(), 4);
    EXPECT_EQ(Button(L"repairbtn")->GetState(), CButtonUI::STATE_NORMAL);
    EXPECT_EQ(manager.GetHot(), nullptr);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    // The animation lies where the button was and takes no press.
    Click(kRepair, kRepair);
    EXPECT_EQ(notifier.seen.size(), 1u);
}

TEST_F(RealLayout, SelectItemRules) {
    CTabLayoutUI* status = Tab(L"tab_status");
    CTabLayoutUI* progress = Tab(L"progress");
    ASSERT_TRUE(status->SelectItem(3));
    host.invalidated.clear();
    for (int bad : {-1, 8, 100}) {
        EXPECT_FALSE(status->SelectItem(bad)) << bad;
        EXPECT_EQ(status->GetCurSel(), 3);
    }
    EXPECT_FALSE(progress->SelectItem(5));
    EXPECT_EQ(progress->GetCurSel(), 0);
    EXPECT_TRUE(status->SelectItem(3));  // the page shown: nothing happens
    EXPECT_TRUE(host.invalidated.empty());
    for (int page = 0; page < 8; ++page)
        EXPECT_EQ(status->GetItemAt(page)->IsVisible(), page == 3) << page;

    EXPECT_TRUE(status->SelectItem(7));
    EXPECT_EQ(status->GetCurSel(), 7);
    EXPECT_FALSE(host.invalidated.empty());
    EXPECT_FALSE(Button(L"repairbtn")->IsVisible());  // page 0's
    EXPECT_TRUE(Button(L"rerepairbtn")->IsVisible());
}

TEST_F(RealLayout, FindControlTakesTheFirstInDocumentOrder) {
    EXPECT_EQ(manager.FindControl(L"repairbtn"), At({1, 0, 0, 1, 1}));  // page 0, not page 3
    EXPECT_EQ(manager.FindControl(L"placeholder"), At({1, 0, 0, 0}));
    EXPECT_EQ(manager.FindControl(L"interval"), At({2, 0, 0, 1, 1}));
    EXPECT_EQ(manager.FindControl(L"tab_status")->GetName(), L"tab_status");
    EXPECT_EQ(manager.FindControl(L"nosuchcontrol"), nullptr);
    EXPECT_EQ(manager.FindControl(L""), nullptr);
    EXPECT_EQ(manager.FindControl(nullptr), nullptr);
    EXPECT_EQ(manager.FindControl(L"Closebtn"), nullptr);  // names are matched exactly
}

TEST_F(RealLayout, SetTextKeepsSizeAndPlaceAndRepaints) {
    const std::pair<LPCWSTR, int> labels[] = {
        {L"interval", 0}, {L"repair-progress", 1}, {L"restore-progress", 3}};
    const std::wstring text = L"正在进行修复：释放 a/very/long/name/that/does/not/fit.dll";
    for (const auto& [name, page] : labels) {
        CControlUI* label = manager.FindControl(name);
        ASSERT_NE(label, nullptr);
        Tab(L"progress")->SelectItem(page);
        const RECT before = label->GetPos();
        host.invalidated.clear();
        label->SetText(text.c_str());
        EXPECT_EQ(label->GetText(), text);
        EXPECT_EQ(label->GetPos(), before);
        ASSERT_EQ(host.invalidated.size(), 1u);
        EXPECT_EQ(host.invalidated[0], before);
    }
    Tab(L"progress")->SelectItem(0);
    // A day count that doesn't fit is cut at the label's edges.
    manager.FindControl(L"interval")->SetText(L"123456789");
    render.Clear();
    manager.Paint(render, RECT{0, 0, 458, 358});
    const DrawnText* drawn = render.TextOf(L"123456789");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->clip, Place(251, 220, 48, 30));
}
