// The layout rules on small documents: shares and remainders, paddings, floating controls,
// natural heights, hidden children and tab pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIModel.h"
#include "fake_render.h"

namespace {

class LayoutRules : public ::testing::Test {
protected:
    void Load(const std::string& body, const std::string& size = "100,100") {
        const std::string doc = "<Window size=\"" + size +
                                "\"><Font name=\"f\" size=\"10\" />"
                                "<Font name=\"g\" size=\"20\" default=\"true\" />" +
                                body + "</Window>";
        ASSERT_TRUE(manager.LoadLayoutFromMemory(doc.data(), doc.size()));
        manager.Init(&host, &render);
    }
    RECT Pos(LPCWSTR name) const {
        CControlUI* control = manager.FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        return control ? control->GetPos() : RECT{};
    }

    FakeRender render;  // line height: font size + 3
    FakeHost host;
    CPaintManagerUI manager;
};

}  // namespace

TEST_F(LayoutRules, EqualIntegerSharesLeaveTheRemainderEmpty) {
    Load(
        "<HorizontalLayout>"
        "<Label name=\"a\" /><Label name=\"b\" width=\"10\" /><Label name=\"c\" />"
        "<Label name=\"d\" />"
        "</HorizontalLayout>");
    // (100 - 10) / 3 = 30 each; nothing is left over here.
    EXPECT_EQ(Pos(L"a"), Place(0, 0, 30, 100));
    EXPECT_EQ(Pos(L"b"), Place(30, 0, 10, 100));
    EXPECT_EQ(Pos(L"c"), Place(40, 0, 30, 100));
    EXPECT_EQ(Pos(L"d"), Place(70, 0, 30, 100));

    manager.SetClientSize(102, 50);  // (102 - 10) / 3 = 30, 2 pixels stay empty at the end
    EXPECT_EQ(Pos(L"a"), Place(0, 0, 30, 50));
    EXPECT_EQ(Pos(L"d"), Place(70, 0, 30, 50));

    manager.SetClientSize(7, 50);  // a negative share is 0
    EXPECT_EQ(Pos(L"a"), Place(0, 0, 0, 50));
    EXPECT_EQ(Pos(L"b"), Place(0, 0, 10, 50));
    EXPECT_EQ(Pos(L"c"), Place(10, 0, 0, 50));
}

TEST_F(LayoutRules, VerticalSharesAndPaddings) {
    Load(
        "<VerticalLayout>"
        "<VerticalLayout name=\"a\" height=\"20\" padding=\"10,8\" />"
        "<VerticalLayout name=\"b\" padding=\"1,2,3,4\" />"
        "<VerticalLayout name=\"c\" width=\"50\" />"
        "</VerticalLayout>",
        "100,101");
    // Left for the two stretchable ones: 101 - (8 + 20) - (2 + 4) = 67, so 33 each and one
    // pixel stays empty below the last.
    EXPECT_EQ(Pos(L"a"), Place(10, 8, 90, 20));  // "10,8": left 10, top 8, right and bottom 0
    EXPECT_EQ(Pos(L"b"), Place(1, 30, 96, 33));
    EXPECT_EQ(Pos(L"c"), Place(0, 67, 50, 33));
}

TEST_F(LayoutRules, FloatingControlsLeaveTheFlow) {
    Load(
        "<VerticalLayout><HorizontalLayout height=\"40\" padding=\"0,10\">"
        "<Label name=\"a\" />"
        "<Button name=\"f\" width=\"20\" height=\"20\" pos=\"70,5,20,20\" float=\"true\" />"
        "<Label name=\"b\" />"
        "<Button name=\"g\" float=\"true\" pos=\"1,2,11,32\" />"
        "</HorizontalLayout></VerticalLayout>");
    EXPECT_EQ(Pos(L"a"), Place(0, 10, 50, 40));
    EXPECT_EQ(Pos(L"b"), Place(50, 10, 50, 40));
    // Width 20 kept, since 20 - 70 is negative; height 20 - 5.
    EXPECT_EQ(Pos(L"f"), Place(70, 15, 20, 15));
    EXPECT_EQ(Pos(L"g"), Place(1, 12, 10, 30));
    // Later children lie above earlier ones, floating or not.
    EXPECT_EQ(manager.FindControlAt(POINT{75, 20}), manager.FindControl(L"b"));
    EXPECT_EQ(manager.FindControlAt(POINT{5, 20}), manager.FindControl(L"g"));
    EXPECT_EQ(manager.FindControlAt(POINT{20, 20}), manager.FindControl(L"a"));
}

TEST_F(LayoutRules, LabelsAndButtonsWithoutHeightTakeTheirLineHeight) {
    Load(
        "<VerticalLayout>"
        "<Label name=\"label\" />"
        "<Button name=\"button\" font=\"0\" />"
        "<Text name=\"text\" font=\"9\" />"
        "<VerticalLayout name=\"rest\" />"
        "<Label name=\"fixed\" height=\"5\" />"
        "</VerticalLayout>"
        "");
    EXPECT_EQ(Pos(L"label"), Place(0, 0, 100, 27));    // default font: 20 + 3, plus 4
    EXPECT_EQ(Pos(L"button"), Place(0, 27, 100, 21));  // font 0: 10 + 3, plus 8
    EXPECT_EQ(Pos(L"text"), Place(0, 48, 100, 27));    // no font 9: the default
    EXPECT_EQ(Pos(L"rest"), Place(0, 75, 100, 20));
    EXPECT_EQ(Pos(L"fixed"), Place(0, 95, 100, 5));
}

TEST_F(LayoutRules, HiddenChildrenTakeNoPlaceTabPagesFillTheLayout) {
    Load(
        "<HorizontalLayout>"
        "<Label name=\"a\" /><Label name=\"b\" /><Label name=\"c\" />"
        "<TabLayout name=\"tab\" width=\"40\" padding=\"0,10,0,10\">"
        "<Label name=\"p0\" width=\"5\" />"
        "<HorizontalLayout name=\"p1\"><Label name=\"p1a\" /><Label name=\"p1b\" />"
        "</HorizontalLayout>"
        "</TabLayout></HorizontalLayout>");
    EXPECT_EQ(Pos(L"a"), Place(0, 0, 20, 100));
    EXPECT_EQ(Pos(L"tab"), Place(60, 10, 40, 80));
    EXPECT_EQ(Pos(L"p0"), Place(60, 10, 40, 80));  // a page fills the layout, width or not
    EXPECT_EQ(Pos(L"p1b"), Place(80, 10, 20, 80));

    manager.FindControl(L"b")->SetVisible(false);
    EXPECT_FALSE(manager.FindControl(L"b")->IsVisible());
    EXPECT_EQ(Pos(L"a"), Place(0, 0, 30, 100));
    EXPECT_EQ(Pos(L"c"), Place(30, 0, 30, 100));
    EXPECT_EQ(manager.FindControlAt(POINT{25, 50}), manager.FindControl(L"a"));

    // Children of a hidden page are hidden too, and never found under the pointer.
    EXPECT_FALSE(manager.FindControl(L"p1a")->IsVisible());
    EXPECT_EQ(manager.FindControlAt(POINT{70, 50}), manager.FindControl(L"p0"));
    auto* tab = dynamic_cast<CTabLayoutUI*>(manager.FindControl(L"tab"));
    ASSERT_TRUE(tab->SelectItem(1));
    EXPECT_TRUE(manager.FindControl(L"p1a")->IsVisible());
    EXPECT_FALSE(manager.FindControl(L"p0")->IsVisible());
    EXPECT_EQ(manager.FindControlAt(POINT{70, 50}), manager.FindControl(L"p1a"));
}

TEST_F(LayoutRules, ChangesAreLaidOutOnceBeforeTheNextPaintOrHitTest) {
    Load(
        "<VerticalLayout><Label name=\"natural\" />"
        "<TabLayout name=\"tab\"><Label name=\"p0\" /><Label name=\"p1\" /></TabLayout>"
        "<Label name=\"x\" height=\"10\" /></VerticalLayout>");
    // One pass asks the label without a height for its line height a fixed number of times.
    int before = render.lineHeightCalls;
    manager.UpdateLayout();
    const int onePass = render.lineHeightCalls - before;
    ASSERT_GT(onePass, 0);

    auto* tab = dynamic_cast<CTabLayoutUI*>(manager.FindControl(L"tab"));
    CControlUI* x = manager.FindControl(L"x");
    CControlUI* p0 = manager.FindControl(L"p0");
    before = render.lineHeightCalls;
    tab->SelectItem(1);
    tab->SelectItem(0);
    x->SetVisible(false);
    EXPECT_EQ(render.lineHeightCalls, before);  // nothing laid out yet
    render.Clear();
    manager.Paint(render, RECT{0, 0, 100, 100});
    EXPECT_EQ(render.lineHeightCalls - before, onePass);
    EXPECT_EQ(manager.FindControlAt(POINT{50, 99}), p0);  // x is gone
    EXPECT_EQ(render.lineHeightCalls - before, onePass);  // and no second pass for that

    // A hit test lays out what changed since, as a paint does.
    x->SetVisible(true);
    EXPECT_EQ(manager.FindControlAt(POINT{50, 95}), x);
    EXPECT_EQ(render.lineHeightCalls - before, 2 * onePass);
}
