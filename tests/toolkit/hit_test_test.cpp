// Hit testing on the window's real layout: the sizing border first, then the caption band,
// with buttons and texts keeping the window from being dragged.
#include <string>

#include "real_layout.h"

namespace {

// Checks which part of the 458 x 358 window the manager reports for a point, and what follows from
// that for clicks and the cursor. Tables of points pin down the edges of the border bands and the
// controls inside them, and one sweep covers the close button pixel by pixel. Other tests change
// the selected page or a control's mouse attribute and ask again at the same point, which shows
// that the answer follows the tree's present state. The points are tied to the real layout, so
// moving a control there means changing them here.
struct HitCase {
    POINT pt;
    LRESULT expected;
    const char* what;
};

}  // namespace

// The left and top bands are x < 4 and y < 4, four pixels each. The right and bottom ones are x >
// 454 and y > 354, which leaves three: 455 to 457 and 355 to 357. Where two bands meet, the corner
// wins.
TEST_F(RealLayout, BorderBandsFollowTheStrictComparisons) {
    const HitCase cases[] = {
        {{0, 0}, HTTOPLEFT, "top-left corner"},
        {{3, 3}, HTTOPLEFT, "last pixel of the top-left corner"},
        {{4, 3}, HTTOP, "top band"},
        {{200, 0}, HTTOP, "top band"},
        {{454, 2}, HTTOP, "x = right - 4 is not yet the right band"},
        {{455, 2}, HTTOPRIGHT, "top-right corner"},
        {{457, 0}, HTTOPRIGHT, "top-right corner"},
        {{0, 200}, HTLEFT, "left band"},
        {{3, 200}, HTLEFT, "left band, 4 pixels"},
        {{4, 200}, HTCAPTION, "inside the left band"},
        {{454, 200}, HTCAPTION, "inside the right band"},
        {{455, 200}, HTRIGHT, "right band, 3 pixels"},
        {{457, 200}, HTRIGHT, "right band"},
        {{120, 354}, HTCAPTION, "y = bottom - 4 is not yet the bottom band"},
        {{200, 354}, HTCLIENT, "official-website reaches down to the bottom band"},
        {{200, 355}, HTBOTTOM, "bottom band, 3 pixels"},
        {{2, 357}, HTBOTTOMLEFT, "bottom-left corner"},
        {{456, 356}, HTBOTTOMRIGHT, "bottom-right corner"},
        {{-1, 10}, HTNOWHERE, "outside the window"},
        {{458, 10}, HTNOWHERE, "outside the window"},
        {{10, 358}, HTNOWHERE, "outside the window"},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(manager.HitTest(c.pt), c.expected) << c.what << " at " << c.pt.x << "," << c.pt.y;
}

// The border beats closebtn (438,0 20 x 20) in its top 4 rows and right 3 columns.
TEST_F(RealLayout, BorderBeatsTheCloseButton) {
    // All 400 pixels of the button are tried; the border takes the top rows and right columns,
    // leaving 17 x 16 to the button.
    for (LONG y = 0; y < 20; ++y) {
        for (LONG x = 438; x < 458; ++x) {
            LRESULT expected = HTCLIENT;
            // The top rows come first, so that x > 454 there means the corner and not the right
            // band.
            if (y < 4)
                expected = x > 454 ? HTTOPRIGHT : HTTOP;
            else if (x > 454)
                expected = HTRIGHT;
            ASSERT_EQ(manager.HitTest(POINT{x, y}), expected) << x << "," << y;
        }
    }
    // A press there is no click.
    for (POINT pt : {POINT{445, 2}, POINT{456, 10}}) {
        // Both points lie within the button's rectangle, one in the top band and one in the right
        // band.
        Click(pt, pt);
        EXPECT_TRUE(notifier.seen.empty()) << pt.x << "," << pt.y;
        EXPECT_EQ(Button(L"closebtn")->GetState(), CButtonUI::STATE_NORMAL);
    }
    // Eight pixels below the first of those points the same click counts, so the silence above was
    // due to the border and not to a dead button.
    Click(POINT{445, 10}, POINT{445, 10});
    ASSERT_EQ(notifier.seen.size(), 1u);
    EXPECT_EQ(notifier.seen[0].second, Button(L"closebtn"));
}

TEST_F(RealLayout, ButtonsAndTextsStopTheDragEverythingElseDrags) {
    // HTCAPTION lets Windows drag the window from that point, while HTCLIENT leaves the press to
    // the control. The two points at x = 30 show that a button's padding still drags: 332 is above
    // help's active area, 345 inside it.
    const HitCase cases[] = {
        {{100, 15}, HTCAPTION, "title ignores the mouse: the caption beneath"},
        {{20, 15}, HTCAPTION, "logo label"},
        {{300, 40}, HTCAPTION, "header layout"},
        {{425, 10}, HTCLIENT, "minbtn"},
        {{445, 10}, HTCLIENT, "closebtn"},
        {{229, 126}, HTCLIENT, "page button"},
        {{50, 126}, HTCAPTION, "placeholder beside the page button"},
        {{229, 200}, HTCAPTION, "status column below the page button"},
        {{229, 235}, HTCAPTION, "progress label"},
        {{229, 290}, HTCAPTION, "notice picture"},
        {{30, 345}, HTCLIENT, "help"},
        {{30, 332}, HTCAPTION, "footer above help's padding"},
        {{229, 345}, HTCLIENT, "official-website"},
        {{120, 345}, HTCAPTION, "footer placeholder"},
        {{420, 345}, HTCLIENT, "support"},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(manager.HitTest(c.pt), c.expected) << c.what << " at " << c.pt.x << "," << c.pt.y;

    // On an animation page nothing stops the drag in the middle.
    Tab(L"tab_status")->SelectItem(4);
    // The page button gave HTCLIENT at this very point before its page was hidden.
    EXPECT_EQ(manager.HitTest(POINT{229, 126}), HTCAPTION);
}

TEST_F(RealLayout, TitleWithTheMouseWouldStopTheDrag) {
    // The same title taking the mouse is a Text and keeps the pointer from the caption.
    CControlUI* title = manager.FindControl(L"title");
    ASSERT_NE(title, nullptr);
    // With the mouse off, the lookup passes over the title and finds the control beneath.
    EXPECT_EQ(manager.FindControlAt(POINT{100, 15}), At({0, 0}));
    title->SetAttribute(L"mouse", L"true");
    EXPECT_EQ(manager.FindControlAt(POINT{100, 15}), title);
    // The table above expects HTCAPTION here; only the attribute has changed.
    EXPECT_EQ(manager.HitTest(POINT{100, 15}), HTCLIENT);
}

TEST_F(RealLayout, CursorFollowsTheHitTest) {
    // Opposite corners share a diagonal cursor. Inside the border, the hand marks buttons and the
    // arrow stays over the parts that drag.
    const std::pair<POINT, UICursor> cases[] = {
        {{0, 0}, UICursor::SizeNWSE},   {{457, 357}, UICursor::SizeNWSE},
        {{457, 0}, UICursor::SizeNESW}, {{0, 357}, UICursor::SizeNESW},
        {{200, 1}, UICursor::SizeNS},   {{200, 356}, UICursor::SizeNS},
        {{1, 200}, UICursor::SizeWE},   {{456, 200}, UICursor::SizeWE},
        {{445, 10}, UICursor::Hand},    {{229, 126}, UICursor::Hand},
        {{100, 15}, UICursor::Arrow},   {{50, 126}, UICursor::Arrow},
    };
    for (const auto& [pt, cursor] : cases)
        EXPECT_EQ(manager.GetCursor(pt), cursor) << pt.x << "," << pt.y;
}
