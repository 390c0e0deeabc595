// What the model tells screen readers, on small documents off-screen: which controls are
// told of and how they are named, ids that survive page changes, a status line told once
// with what it says in the end, and a press that waits for the window's timer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UIModel.h"
#include "fake_render.h"

namespace {

using toolkit::AccessibleNode;
using toolkit::AccessibleRole;

// Keeps the model's calls in the order they came, so a test can compare a whole sequence and also
// notice a call too many.
class Recorder : public toolkit::IAccessibleListener {
public:
    void OnFocusMoved(int id) override { focus.push_back(id); }
    void OnStatusChanged(int id) override { status.push_back(id); }
    void OnShownChanged(int id, bool shown) override { shown_.emplace_back(id, shown); }
    std::vector<int> focus, status;
    std::vector<std::pair<int, bool>> shown_;
};

// The manager is declared after the render and the host it is given, so it is destroyed before
// them. The recorder goes first of all, which is why TearDown takes it off the model's list while
// both still exist.
class Accessible : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows stack from the top: picture at 0 to 10, spaced to 20, tipped to 30, given to
        // 40, then the tab to 60. The places and hit points in the tests rest on these heights.
        // The bytes before "Help" are two full-width spaces.
        const std::string doc =
            "<Window size=\"200,100\"><Font name=\"f\" default=\"true\" />"
            "<VerticalLayout>"
            "<Label name=\"picture\" height=\"10\" bkimage=\"res='1'\" />"
            "<Label name=\"spaced\" height=\"10\" text=\"\xE3\x80\x80\xE3\x80\x80Help \" />"
            "<Button name=\"tipped\" height=\"10\" tooltip=\"Close\" />"
            "<Button name=\"given\" height=\"10\" />"
            "<TabLayout name=\"tab\" height=\"20\">"
            "<HorizontalLayout><Button name=\"first\" text=\"One\" /></HorizontalLayout>"
            "<HorizontalLayout><Label name=\"line\" text=\"Ready\" /></HorizontalLayout>"
            "</TabLayout>"
            "</VerticalLayout></Window>";
        // A fatal failure here keeps the test body from running, so the tests needn't check the
        // document again.
        ASSERT_TRUE(manager.LoadLayoutFromMemory(doc.data(), doc.size()));
        manager.Init(&host, &render);
        Readers().SetName(L"given", L"Given");
        Readers().SetName(L"tipped", L"Unused");  // the tooltip comes first
        // Set on the tab, but it shows on the label inside: the status test finds this role on the
        // node of "line".
        Readers().SetRole(L"tab", AccessibleRole::StatusText);
        // Added last, so the recorder starts with nothing from the naming above.
        Readers().AddListener(&recorder);
    }
    void TearDown() override { Readers().RemoveListener(&recorder); }
    toolkit::AccessibleModel& Readers() { return manager.Accessible(); }
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const AccessibleNode& node : Readers().Children()) names.push_back(node.name);
        return names;
    }
    // Looks for the control's own name in the layout, not the name readers hear. Gives 0 when the
    // control isn't among the children now, as on a hidden page; 0 is also the id that stands for
    // the window when focus is lost, so tests check for it before relying on an id.
    int IdOf(LPCWSTR name) {
        for (const AccessibleNode& node : Readers().Children())
            if (node.control->GetName() == name) return node.id;
        return 0;
    }
    CTabLayoutUI* Tab() { return dynamic_cast<CTabLayoutUI*>(manager.FindControl(L"tab")); }
    bool TimerRunning() const {
        return host.timers.count({nullptr, toolkit::AccessibleModel::kTimer}) != 0;
    }
    // Calls the manager directly, whether or not the host has such a timer, and leaves the host's
    // list alone. A timer disappears from TimerRunning only when the model itself kills it.
    void FireTimer() { manager.OnTimer(nullptr, toolkit::AccessibleModel::kTimer); }

    FakeRender render;
    FakeHost host;
    CPaintManagerUI manager;
    Recorder recorder;
};

TEST_F(Accessible, ControlsAreNamedByTextTooltipOrTheAppAndPicturesLeftOut) {
    // The picture has neither text nor a given name and is missing; so is "line", whose page isn't
    // shown. "Help" has lost the spaces on both sides.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Help", L"Close", L"Given", L"One"}));
    AccessibleNode node;
    ASSERT_TRUE(Readers().Find(IdOf(L"tipped"), &node));
    EXPECT_EQ(node.role, AccessibleRole::PushButton);
    EXPECT_TRUE(node.description.empty());  // its tooltip is already its name
    // Two rows of 10 lie above it, hence the top at 20.
    EXPECT_EQ(node.place, Place(0, 20, 200, 10));
}

TEST_F(Accessible, IdsStayWhilePagesChangeAndHiddenOnesAreNotFound) {
    const int first = IdOf(L"first");
    ASSERT_NE(first, 0);
    Tab()->SelectItem(1);
    AccessibleNode node;
    EXPECT_FALSE(Readers().Find(first, &node));
    const int line = IdOf(L"line");
    ASSERT_NE(line, 0);
    // The page that goes is told before the one that comes, and nothing else is told, not even the
    // tab.
    EXPECT_EQ(recorder.shown_, (std::vector<std::pair<int, bool>>{{first, false}, {line, true}}));
    Tab()->SelectItem(0);
    // The id must be the old one, since a screen reader may still hold it from before the page
    // changed.
    EXPECT_EQ(IdOf(L"first"), first);
}

TEST_F(Accessible, AStatusLineIsToldOnceWithItsLastText) {
    Tab()->SelectItem(1);  // comes into view
    CControlUI* line = manager.FindControl(L"line");
    line->SetText(L"Working");
    line->SetText(L"Done");
    EXPECT_TRUE(recorder.status.empty());  // not before the change is whole
    ASSERT_TRUE(TimerRunning());
    FireTimer();
    EXPECT_FALSE(TimerRunning());
    // Coming into view and two changes of text make a single entry.
    ASSERT_EQ(recorder.status, std::vector<int>{IdOf(L"line")});
    AccessibleNode node;
    // The listener gets only an id, so the text is read afterwards through Find, which gives the
    // latest one.
    ASSERT_TRUE(Readers().Find(recorder.status[0], &node));
    EXPECT_EQ(node.name, L"Done");
    EXPECT_EQ(node.role, AccessibleRole::StatusText);
    // The same text again says nothing new; a line hidden meanwhile isn't told.
    line->SetText(L"Done");
    // This change is still waiting for the timer when its page is hidden, so the count stays at 1.
    line->SetText(L"Later");
    Tab()->SelectItem(0);
    FireTimer();
    EXPECT_EQ(recorder.status.size(), 1u);
}

TEST_F(Accessible, APressWaitsForTheTimerAndNeedsItsControlStillShown) {
    RecordingNotifier notifier;
    manager.AddNotifier(&notifier);
    const int first = IdOf(L"first");
    EXPECT_FALSE(Readers().DoDefaultAction(IdOf(L"spaced")));  // text can't be pressed
    // True means only that the press was accepted; the click comes with the timer, as the empty
    // list below shows.
    ASSERT_TRUE(Readers().DoDefaultAction(first));
    EXPECT_TRUE(notifier.seen.empty());
    FireTimer();
    ASSERT_EQ(notifier.seen.size(), 1u);
    EXPECT_EQ(notifier.seen[0].first, L"click");
    EXPECT_EQ(notifier.seen[0].second, manager.FindControl(L"first"));

    // Its page went before the timer came: nothing is pressed.
    ASSERT_TRUE(Readers().DoDefaultAction(first));
    Tab()->SelectItem(1);
    FireTimer();
    EXPECT_EQ(notifier.seen.size(), 1u);
    // The notifier is local while the manager belongs to the fixture and lives on after this body,
    // so it has to be taken off here.
    manager.RemoveNotifier(&notifier);
}

TEST_F(Accessible, FocusMovesAreToldAndAHiddenFocusGoesToTheWindow) {
    manager.OnKeyDown(VK_TAB);
    manager.OnKeyDown(VK_TAB);
    manager.OnKeyDown(VK_TAB);
    const int first = IdOf(L"first");
    // Tab stops at the buttons in document order and passes over the labels.
    EXPECT_EQ(recorder.focus, (std::vector<int>{IdOf(L"tipped"), IdOf(L"given"), first}));
    EXPECT_EQ(Readers().FocusId(), first);
    Tab()->SelectItem(1);
    // The focused button went with its page, and listeners hear 0 instead of an id that Find no
    // longer knows.
    EXPECT_EQ(recorder.focus.back(), 0);
    // At y 25 the point is in the third row, 20 to 30; y 5 is in the first.
    EXPECT_EQ(Readers().HitTest(POINT{5, 25}), IdOf(L"tipped"));
    EXPECT_EQ(Readers().HitTest(POINT{5, 5}), 0);  // the picture tells nothing
}

}  // namespace
