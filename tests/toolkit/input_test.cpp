// Buttons on the window's real layout: states, the click rules, focus and notifications;
// and the calls the program makes on the tree.
#include "real_layout.h"

#define WIDEN2(text) L##text
#define WIDEN(text) WIDEN2(text)
#define SITE_HOST_W WIDEN(SITE_HOST)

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

// The links light up under the pointer; their colour comes back when it leaves.
TEST_F(RealLayout, LinksTakeTheirHotColourUnderThePointer) {
    auto colour = [&] {
        render.Clear();
        manager.Paint(render, RECT{0, 0, 458, 358});
        const DrawnText* help = render.TextOf(L"\u3000\u3000使用帮助");
        return help ? help->color : 0;
    };
    EXPECT_EQ(colour(), 0xFFB0D4EBu);
    manager.OnMouseMove(kHelp);
    EXPECT_EQ(colour(), 0xFFFFFFFFu);
    manager.OnMouseLeave();
    EXPECT_EQ(colour(), 0xFFB0D4EBu);
}

TEST_F(RealLayout, ShiftTabMovesTheFocusBack) {
    const std::wstring order[] = {L"support",  L"official-website", L"help",   L"repairbtn",
                                  L"closebtn", L"minbtn",           L"support"};
    for (const std::wstring& name : order) {
        manager.OnKeyDown(VK_TAB, false, true);
        ASSERT_NE(manager.GetFocus(), nullptr);
        EXPECT_EQ(manager.GetFocus()->GetName(), name);
    }
    manager.OnKeyDown(VK_TAB);  // and forward again from there
    EXPECT_EQ(manager.GetFocus()->GetName(), L"minbtn");
}

// The cue follows what the control draws: round on the status circle, and round the icon and
// the words of a link without touching either.
TEST_F(RealLayout, TheFocusRingFollowsTheControlsShape) {
    const FocusRing circle = Button(L"repairbtn")->GetFocusRing();
    EXPECT_TRUE(circle.round);
    EXPECT_EQ(circle.rect, Place(164, 61, 130, 130));
    for (LPCWSTR name : {L"help", L"support"}) {
        CButtonUI* link = Button(name);
        const FocusRing ring = link->GetFocusRing();
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        EXPECT_FALSE(ring.round);
        // The picture's dest, inside the ring with room to spare for the ring's own width.
        const RECT pos = link->GetPos();
        const RECT icon = std::wstring(name) == L"help" ? Place(pos.left + 10, pos.top + 3, 10, 10)
                                                        : Place(pos.left, pos.top + 2, 13, 12);
        EXPECT_LE(ring.rect.left + 3, icon.left);
        EXPECT_LE(ring.rect.top + 3, icon.top);
        EXPECT_GE(ring.rect.bottom - 3, icon.bottom);
        // Inside the window.
        EXPECT_GE(ring.rect.left, 0);
        EXPECT_LE(ring.rect.right, 458);
        EXPECT_LE(ring.rect.bottom, 358);
    }
    // The title buttons' pictures fill them: the ring is their place.
    EXPECT_EQ(Button(L"closebtn")->GetFocusRing().rect, Button(L"closebtn")->GetPos());
}

// A line too long even at the smallest readable size keeps that size, shortens the path in
// its middle and offers the whole line as its tooltip; a line that fits has none.
TEST_F(RealLayout, ALineTooLongShortensItsPathAndShowsItWhole) {
    Tab(L"progress")->SelectItem(1);
    CControlUI* label = manager.FindControl(L"repair-progress");
    // The fake render makes a character 13 / 2 = 6 wide at 13, 5 at 11: 80 fit at 11.
    const std::wstring whole =
        L"修复失败：找不到 Wine 前缀 /home/ann/.var/app/com.usebottles.bottles/data/bottles/"
        L"bottles/player-with-a-long-name";
    label->SetText(whole.c_str());
    render.Clear();
    manager.Paint(render, RECT{0, 0, 458, 358});
    const DrawnText* line = nullptr;
    for (const DrawnText& t : render.texts)
        if (t.rect == label->GetPos()) line = &t;
    ASSERT_NE(line, nullptr);
    const DrawnText& drawn = *line;
    EXPECT_EQ(drawn.size, kSmallestReadableSize);
    EXPECT_EQ(drawn.text,
              L"修复失败：找不到 Wine 前缀 /home/ann/.var/app/…/player-with-a-long-name");
    EXPECT_EQ(label->GetToolTip(), whole);
    label->SetText(L"修复完成");
    render.Clear();
    manager.Paint(render, RECT{0, 0, 458, 358});
    EXPECT_EQ(label->GetToolTip(), L"");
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
    // Drawn inside the label, at a smaller size where it wouldn't fit at its own (the fake
    // render sets a character size / 2 wide: the label's 48 pixels hold four at 24; nine
    // would need 10, below the smallest readable size, so they are drawn at 11 and cut).
    const std::pair<LPCWSTR, int> counts[] = {{L"0", 0},     {L"7", 0},      {L"-3", 0},
                                              {L"1000", 24}, {L"12345", 19}, {L"123456789", 11}};
    for (const auto& [count, size] : counts) {
        manager.FindControl(L"interval")->SetText(count);
        render.Clear();
        manager.Paint(render, RECT{0, 0, 458, 358});
        const DrawnText* drawn = render.TextOf(count);
        ASSERT_NE(drawn, nullptr) << count;
        EXPECT_EQ(drawn->clip, Place(251, 220, 48, 30)) << count;
        EXPECT_EQ(drawn->size, size) << count;
    }
}

TEST_F(RealLayout, AKeyShowsTheFocusCueAndThePointerHidesIt) {
    auto cues = [&] {
        render.Clear();
        manager.Paint(render, RECT{0, 0, 458, 358});
        return render.focusRings;
    };
    manager.OnKeyDown(VK_TAB);
    EXPECT_TRUE(manager.IsFocusCueShown());
    auto drawn = cues();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first.rect, Button(L"minbtn")->GetPos());
    // Moving the focus repaints both places.
    host.invalidated.clear();
    manager.OnKeyDown(VK_TAB);
    EXPECT_EQ(host.invalidated.size(), 2u);
    EXPECT_EQ(cues()[0].first.rect, Button(L"closebtn")->GetPos());

    // A press anywhere hides it, also one that only drags the window; the focus stays.
    manager.OnLButtonDown(POINT{100, 150});
    EXPECT_FALSE(manager.IsFocusCueShown());
    EXPECT_TRUE(cues().empty());
    EXPECT_EQ(manager.GetFocus(), Button(L"closebtn"));
    manager.OnLButtonUp(POINT{100, 150});
    // A click on a button focuses it without a cue; the next key brings the cue back there.
    Click(kHelp, kHelp);
    EXPECT_TRUE(cues().empty());
    manager.OnKeyDown(VK_SPACE);
    EXPECT_EQ(cues()[0].first.rect, Button(L"help")->GetFocusRing().rect);
}

TEST_F(RealLayout, AHeldKeyClicksOnce) {
    manager.OnKeyDown(VK_TAB);
    for (UINT key : {VK_RETURN, VK_SPACE}) {
        notifier.seen.clear();
        manager.OnKeyDown(key);
        for (int repeat = 0; repeat < 20; ++repeat) manager.OnKeyDown(key, true);
        EXPECT_EQ(notifier.seen.size(), 1u) << key;
        manager.OnKeyDown(key);  // pressed again after a release
        EXPECT_EQ(notifier.seen.size(), 2u) << key;
    }
}

TEST_F(RealLayout, TooltipsShowAfterARestAndGoWhenThePointerLeaves) {
    const UINT tooltipTimer = 1;  // the manager's own timer has no control
    auto rest = [&] {
        ASSERT_TRUE(host.timers.count({nullptr, tooltipTimer}));
        EXPECT_EQ((host.timers[{nullptr, tooltipTimer}]), CPaintManagerUI::kToolTipDelayMs);
        manager.OnTimer(nullptr, tooltipTimer);
    };
    // A pointer resting where the window appears shows none; one that moves there does.
    manager.OnMouseMove(kClose);
    EXPECT_FALSE(host.timers.count({nullptr, tooltipTimer}));
    manager.OnMouseMove(POINT{kClose.x + 1, kClose.y});
    EXPECT_TRUE(host.toolTip.empty());  // not before the rest
    rest();
    EXPECT_EQ(host.toolTip, L"关闭");
    EXPECT_EQ(host.toolTipNear, Button(L"closebtn")->GetPos());
    EXPECT_TRUE(manager.IsToolTipShown());
    manager.OnMouseMove(POINT{kClose.x - 2, kClose.y + 2});  // moving on it keeps it
    EXPECT_EQ(host.toolTip, L"关闭");
    manager.OnMouseMove(POINT{100, 150});  // off it, onto nothing with a tooltip
    EXPECT_TRUE(host.toolTip.empty());
    EXPECT_FALSE(host.timers.count({nullptr, tooltipTimer}));

    // Each link shows its address.
    const std::pair<POINT, std::wstring> links[] = {
        {kHelp, L"http://" SITE_HOST_W L"/help/?software"},
        {POINT{229, 345}, L"http://" SITE_HOST_W L"/?software"},
        {POINT{420, 345}, L"http://" SITE_HOST_W L"/support/?software"}};
    for (const auto& [at, address] : links) {
        manager.OnMouseMove(at);
        rest();
        EXPECT_EQ(host.toolTip, address);
    }
    manager.OnMouseLeave();
    EXPECT_TRUE(host.toolTip.empty());
    manager.OnMouseMove(kBeside);  // back in

    // The program's text on the status circle shows over the page button lying on it, on
    // every page, and a press ends it until the pointer comes to another control.
    manager.SetToolTip(L"status-bg", L"C:\\Users\\Public\\rurez");
    manager.SetToolTip(L"status-anim", L"C:\\Users\\Public\\rurez");
    manager.OnMouseMove(kRepair);
    rest();
    EXPECT_EQ(host.toolTip, L"C:\\Users\\Public\\rurez");
    // It is to leave the line below the circle, the one that tells what happened, uncovered:
    // the labels of the day count that lie under the circle.
    EXPECT_EQ(host.toolTipKeepClear, Place(129, 220, 170, 30));
    manager.OnLButtonDown(kRepair);
    EXPECT_TRUE(host.toolTip.empty());
    manager.OnMouseMove(POINT{kRepair.x + 1, kRepair.y});
    EXPECT_FALSE(host.timers.count({nullptr, tooltipTimer}));
    manager.OnLButtonUp(kRepair);
    Tab(L"tab_status")->SelectItem(4);  // the animation
    manager.OnMouseMove(kBeside);
    manager.OnMouseMove(kRepair);
    rest();
    EXPECT_EQ(host.toolTip, L"C:\\Users\\Public\\rurez");
    // The page going away takes it along.
    Tab(L"tab_status")->SelectItem(1);
    EXPECT_TRUE(host.toolTip.empty());
    // Over the sizing border there is none.
    manager.OnMouseMove(POINT{440, 1});
    EXPECT_FALSE(host.timers.count({nullptr, tooltipTimer}));
}
