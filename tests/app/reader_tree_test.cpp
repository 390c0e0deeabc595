// What a screen reader is told of the main window, as the toolkit's model gives it to both
// drivers: the controls of each page with their roles and names, the focus, hit testing,
// pressing the circle, and the status line of a run read out once per item.
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PayloadEntries.h"
#include "main_dlg_fixture.h"

namespace {

using toolkit::AccessibleNode;
using toolkit::AccessibleRole;
using Entry = std::pair<AccessibleRole, std::wstring>;

const std::wstring kHost = L"" SITE_HOST;

std::string Narrow(const std::wstring& text) { return toolkit::WideToUtf8(text); }

std::string Show(const std::vector<Entry>& entries) {
    std::string out;
    for (const Entry& e : entries)
        out += std::to_string(static_cast<int>(e.first)) + " " + Narrow(e.second) + "\n";
    return out;
}

// What the model tells its listeners, with each status line as it read when told.
class Recorder : public toolkit::IAccessibleListener {
public:
    explicit Recorder(toolkit::AccessibleModel& model) : model_(model) { model_.AddListener(this); }
    ~Recorder() override { model_.RemoveListener(this); }
    void OnFocusMoved(int id) override { focus.push_back(id); }
    void OnStatusChanged(int id) override {
        AccessibleNode node;
        status.push_back(model_.Find(id, &node) ? node.name : L"<gone>");
    }
    void OnShownChanged(int id, bool shown) override { shownChanges.emplace_back(id, shown); }

    std::vector<int> focus;
    std::vector<std::wstring> status;
    std::vector<std::pair<int, bool>> shownChanges;

private:
    toolkit::AccessibleModel& model_;
};

class ReaderTreeTest : public MainDlgTest {
protected:
    toolkit::AccessibleModel& Readers() { return dlg_->Manager().Accessible(); }
    std::vector<Entry> Tree() {
        std::vector<Entry> entries;
        for (const AccessibleNode& node : Readers().Children())
            entries.emplace_back(node.role, node.name);
        return entries;
    }
    const AccessibleNode* Node(const std::vector<AccessibleNode>& nodes, LPCWSTR controlName) {
        for (const AccessibleNode& node : nodes)
            if (node.control->GetName() == controlName) return &node;
        return nullptr;
    }
    int IdOf(LPCWSTR controlName) {
        nodes_ = Readers().Children();
        const AccessibleNode* node = Node(nodes_, controlName);
        return node ? node->id : 0;
    }
    // The window's frame as read on every page: the title, its buttons and the footer's
    // links, around what the page itself holds.
    std::vector<Entry> Window(std::vector<Entry> page) {
        std::vector<Entry> all = {{AccessibleRole::StaticText, L"Sonvira播放器插件"},
                                  {AccessibleRole::PushButton, L"最小化"},
                                  {AccessibleRole::PushButton, L"关闭"}};
        all.insert(all.end(), page.begin(), page.end());
        all.insert(all.end(), {{AccessibleRole::Link, L"使用帮助"},
                               {AccessibleRole::Link, kHost},
                               {AccessibleRole::Link, L"支持我们"}});
        return all;
    }
    std::vector<Entry> DayCount() {
        return {{AccessibleRole::StatusText, L"您的电脑上次修复在"},
                {AccessibleRole::StaticText, Text(L"interval")},
                {AccessibleRole::StatusText, L"天前"}};
    }
    std::vector<AccessibleNode> nodes_;
};

TEST_F(ReaderTreeTest, EachStatusPageReadsAsItShows) {
    struct Case {
        int installed;  // -1: no folder
        int page;
        const wchar_t* circle;
    } cases[] = {{-1, 3, L"立即修复"}, {12, 1, L"还原"}, {11, 2, L"立即修复"}};
    for (const Case& c : cases) {
        RemoveCodecFolder();
        if (c.installed >= 0) InstallCodecs(c.installed);
        Open();
        ASSERT_EQ(Page(L"tab_status"), c.page);
        std::vector<Entry> page = {{AccessibleRole::PushButton, c.circle}};
        for (const Entry& e : DayCount()) page.push_back(e);
        EXPECT_EQ(Show(Tree()), Show(Window(page))) << "page " << c.page;
        Close();
    }
}

TEST_F(ReaderTreeTest, LinksTellTheirPagesAndButtonsTheirAction) {
    Open();
    const std::vector<AccessibleNode> nodes = Readers().Children();
    struct Case {
        const wchar_t* control;
        const char* page;
    } links[] = {{L"help", "/help/?software"},
                 {L"official-website", "/?software"},
                 {L"support", "/support/?software"}};
    for (const Case& c : links) {
        const AccessibleNode* link = Node(nodes, c.control);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(Narrow(link->description), std::string("http://") + SITE_HOST + c.page);
        EXPECT_EQ(link->action, toolkit::AccessibleAction::Jump);
    }
    const AccessibleNode* close = Node(nodes, L"closebtn");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->action, toolkit::AccessibleAction::Press);
    EXPECT_TRUE(close->focusable);
    EXPECT_EQ(close->place.left, 438);
    EXPECT_EQ(close->place.top, 0);
    const AccessibleNode* title = Node(nodes, L"title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->action, toolkit::AccessibleAction::None);
    EXPECT_FALSE(title->focusable);
}

TEST_F(ReaderTreeTest, FocusAndHitTestFollowTheModel) {
    RemoveCodecFolder();
    Open();
    Recorder recorder(Readers());
    EXPECT_EQ(Readers().FocusId(), 0);
    dlg_->Manager().OnKeyDown(VK_TAB);
    const int minimise = IdOf(L"minbtn");
    ASSERT_NE(minimise, 0);
    EXPECT_EQ(recorder.focus, std::vector<int>{minimise});
    EXPECT_EQ(Readers().FocusId(), minimise);
    AccessibleNode node;
    ASSERT_TRUE(Readers().Find(minimise, &node));
    EXPECT_TRUE(node.focused);

    // The circle lies over its background disc, which tells nothing of its own.
    EXPECT_EQ(Readers().HitTest(POINT{229, 126}), IdOf(L"repairbtn"));
    EXPECT_EQ(Readers().HitTest(POINT{100, 16}), IdOf(L"title"));
    EXPECT_EQ(Readers().HitTest(POINT{60, 150}), 0);  // the background: the window itself
    EXPECT_FALSE(Readers().Find(0, &node));
    EXPECT_FALSE(Readers().Find(100000, &node));
}

TEST_F(ReaderTreeTest, DefaultActionPressesTheCircleLater) {
    RemoveCodecFolder();
    Open();
    const int circle = IdOf(L"repairbtn");
    ASSERT_NE(circle, 0);
    EXPECT_FALSE(Readers().DoDefaultAction(IdOf(L"title")));
    EXPECT_FALSE(Readers().DoDefaultAction(IdOf(L"restorebtn")));  // on a page not shown
    ASSERT_TRUE(Readers().DoDefaultAction(circle));
    // Not inside the reader's call: from the window's timer.
    EXPECT_EQ(Page(L"tab_status"), 3);
    ASSERT_TRUE(WaitFor([&] { return Page(L"tab_status") != 3; }));
    EXPECT_TRUE(WaitForPages(5, 2));
    EXPECT_EQ(CodecsOnDisk(), 12);
}

TEST_F(ReaderTreeTest, ARunIsReadOnceForEachItemAndItsOutcomeInFull) {
    RemoveCodecFolder();
    SetProgressPauseForTesting(150);
    Open();
    Recorder recorder(Readers());
    const int circleId = IdOf(L"repairbtn");
    Click(L"repairbtn");
    ASSERT_TRUE(WaitForPages(5, 2));
    ASSERT_TRUE(WaitFor(
        [&] { return !recorder.status.empty() && recorder.status.back() == L"修复完成"; }, 2000));

    std::string said;
    for (const std::wstring& line : recorder.status) said += Narrow(line) + "\n";
    ASSERT_GE(recorder.status.size(), 2u) << said;
    int items = 0;
    for (size_t i = 0; i < recorder.status.size(); ++i) {
        if (recorder.status[i].rfind(L"正在进行修复：释放", 0) == 0) ++items;
        if (i > 0) {
            EXPECT_NE(recorder.status[i], recorder.status[i - 1]) << said;
        }
    }
    // Every item but the last shows its name; the outcome follows at once.
    EXPECT_EQ(items, static_cast<int>(std::size(kPayloadEntries)) - 1) << said;
    EXPECT_EQ(std::count(recorder.status.begin(), recorder.status.end(), L"修复完成"), 1) << said;

    // The pages went: the circle hid, the animation showed and hid again.
    const bool circleHid = std::count(recorder.shownChanges.begin(), recorder.shownChanges.end(),
                                      std::make_pair(circleId, false)) == 1;
    EXPECT_TRUE(circleHid);
    EXPECT_EQ(Show(Tree()), Show(Window({{AccessibleRole::PushButton, L"还原"},
                                         {AccessibleRole::StatusText, L"修复完成"}})));
}

TEST_F(ReaderTreeTest, TheRunningPageShowsTheAnimationAndTheLine) {
    RemoveCodecFolder();
    SetProgressPauseForTesting(200);
    Open();
    Click(L"repairbtn");
    ASSERT_EQ(Pages(), std::make_pair(4, 1));
    const std::vector<AccessibleNode> nodes = Readers().Children();
    const AccessibleNode* animation = Node(nodes, L"status-anim");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->role, AccessibleRole::Animation);
    EXPECT_TRUE(animation->animated);
    EXPECT_EQ(animation->name, Find(L"status-anim")->GetToolTip());
    const AccessibleNode* line = Node(nodes, L"repair-progress");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role, AccessibleRole::StatusText);
    EXPECT_TRUE(WaitForPages(5, 2));
}

}  // namespace
