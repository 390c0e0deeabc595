// The window's real layout, read from the resources built into this test, as the program
// reads it: every place, text and picture the window is drawn with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "real_layout.h"

namespace {

// Compares the window's layout and drawing with expectations written out by hand. Tables of rows,
// and builders for the tab layouts' pages, give the class, name and rectangle expected at a path
// of child indices; one shared check walks such rows. A tab page has to be selected before its
// rows are checked, because the check also demands visibility. Later tests paint into a recording
// render and look up texts and pictures there, clearing it where earlier output could be mistaken
// for new. The last test goes past the controls and reads the resource bytes themselves.
struct Row {
    std::vector<int> path;  // child indices from the root
    std::wstring cls;
    std::wstring name;
    RECT place;
};

// The control table: everything outside the two tab layouts' pages.
const std::vector<Row> kControls = {
    {{}, L"VerticalLayout", L"", Place(0, 0, 458, 358)},
    {{0}, L"VerticalLayout", L"", Place(0, 0, 458, 60)},
    {{0, 0}, L"HorizontalLayout", L"", Place(0, 0, 458, 60)},
    {{0, 0, 0}, L"Label", L"logo", Place(10, 8, 18, 18)},
    {{0, 0, 1}, L"Text", L"title", Place(30, 8, 386, 20)},
    {{0, 0, 2}, L"Button", L"minbtn", Place(418, 0, 20, 20)},
    {{0, 0, 3}, L"Button", L"closebtn", Place(438, 0, 20, 20)},
    {{1}, L"VerticalLayout", L"", Place(0, 60, 458, 160)},
    {{1, 0}, L"TabLayout", L"tab_status", Place(0, 60, 458, 160)},
    {{2}, L"VerticalLayout", L"", Place(0, 220, 458, 30)},
    {{2, 0}, L"TabLayout", L"progress", Place(0, 220, 458, 30)},
    {{3}, L"VerticalLayout", L"", Place(0, 250, 458, 18)},
    {{4}, L"HorizontalLayout", L"", Place(0, 268, 458, 46)},
    {{4, 0}, L"Label", L"placeholder", Place(0, 268, 106, 46)},
    {{4, 1}, L"Label", L"", Place(106, 268, 246, 46)},
    {{4, 2}, L"Label", L"placeholder", Place(352, 268, 106, 46)},
    {{5}, L"VerticalLayout", L"", Place(0, 314, 458, 14)},
    {{6}, L"HorizontalLayout", L"", Place(0, 328, 458, 30)},
    {{6, 0}, L"Button", L"help", Place(0, 336, 68, 22)},
    {{6, 1}, L"Label", L"placeholder", Place(68, 328, 97, 30)},
    {{6, 2}, L"Button", L"official-website", Place(165, 331, 128, 27)},
    {{6, 3}, L"Label", L"placeholder", Place(293, 328, 97, 30)},
    {{6, 4}, L"Button", L"support", Place(390, 336, 68, 22)},
};

// The pages of "tab_status": the button in the middle, or none for an animation page.
const std::vector<std::wstring> kStatusButtons = {L"repairbtn", L"restorebtn", L"reinstallbtn",
                                                  L"repairbtn", L"",           L"rerestorebtn",
                                                  L"",          L"rerepairbtn"};

std::vector<Row> StatusPageRows(int page) {
    const std::vector<int> p = {1, 0, page};
    auto below = [&](std::initializer_list<int> rest) {
        std::vector<int> path = p;
        path.insert(path.end(), rest);
        return path;
    };
    std::vector<Row> rows = {
        {p, L"HorizontalLayout", L"", Place(0, 60, 458, 160)},
        {below({0}), L"Label", L"placeholder", Place(0, 60, 163, 160)},
        {below({2}), L"Label", L"placeholder", Place(295, 60, 163, 160)},
    };
    const std::wstring& button = kStatusButtons[static_cast<size_t>(page)];
    if (button.empty()) {
        rows.push_back({below({1}), L"GifAnim", L"status-anim", Place(163, 60, 132, 132)});
    } else {
        rows.push_back({below({1}), L"VerticalLayout", L"", Place(163, 60, 132, 160)});
        rows.push_back({below({1, 0}), L"Label", L"status-bg", Place(163, 60, 132, 132)});
        rows.push_back({below({1, 1}), L"Button", button, Place(163, 60, 132, 132)});
    }
    return rows;
}

// The pages of "progress".
std::vector<Row> ProgressPageRows(int page) {
    // The page must be 0 to 4: it becomes the last index of the path and, on odd pages, also picks
    // the middle label's name.
    const std::vector<int> p = {2, 0, page};
    auto at = [&](std::initializer_list<int> rest) {
        std::vector<int> path = p;
        path.insert(path.end(), rest);
        return path;
    };
    // Indexed by page number and read for odd pages only; the empty entries keep 1 and 3 at their
    // own index.
    static const std::wstring kMiddles[] = {L"", L"repair-progress", L"", L"restore-progress", L""};
    std::vector<Row> rows = {{p, L"HorizontalLayout", L"", Place(0, 220, 458, 30)}};
    // Page 0 splits its middle into three labels, 122 + 48 + 30 = 200 wide, starting at 129 like
    // the container around them.
    if (page == 0) {
        rows.push_back({at({0}), L"Label", L"placeholder", Place(0, 220, 129, 30)});
        rows.push_back({at({1}), L"HorizontalLayout", L"", Place(129, 220, 200, 30)});
        rows.push_back({at({1, 0}), L"Label", L"", Place(129, 220, 122, 30)});
        rows.push_back({at({1, 1}), L"Label", L"interval", Place(251, 220, 48, 30)});
        rows.push_back({at({1, 2}), L"Label", L"", Place(299, 220, 30, 30)});
        rows.push_back({at({2}), L"Label", L"placeholder", Place(329, 220, 129, 30)});
    } else if (page % 2 == 1) {
        // Pages 1 and 3 have a wide middle: 29 + 400 + 29 = 458.
        rows.push_back({at({0}), L"Label", L"placeholder", Place(0, 220, 29, 30)});
        rows.push_back({at({1}), L"Label", kMiddles[page], Place(29, 220, 400, 30)});
        rows.push_back({at({2}), L"Label", L"placeholder", Place(429, 220, 29, 30)});
    } else {
        // Pages 2 and 4 return to page 0's columns, 129 + 200 + 129 = 458, but with one unnamed
        // label in the middle.
        rows.push_back({at({0}), L"Label", L"placeholder", Place(0, 220, 129, 30)});
        rows.push_back({at({1}), L"Label", L"", Place(129, 220, 200, 30)});
        rows.push_back({at({2}), L"Label", L"placeholder", Place(329, 220, 129, 30)});
    }
    return rows;
}

// Names a row in failure output: {1, 0, 4} becomes "root/1/0/4", and the empty path is just
// "root".
std::string PathText(const std::vector<int>& path) {
    std::string text = "root";
    for (int i : path) text += "/" + std::to_string(i);
    return text;
}

}  // namespace

// Checks each row's control: its class, name, place, and that it shows.
class RealLayoutRows : public RealLayout {
protected:
    void ExpectInPlace(const std::vector<Row>& rows) const {
        for (const Row& row : rows) {
            SCOPED_TRACE(PathText(row.path));
            CControlUI* control = At(row.path);
            // A missing control ends this helper before the pointer is used, so the rows after it
            // go unchecked. It returns only from the helper; the calling test goes on.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->GetClass(), row.cls);
            EXPECT_EQ(control->GetName(), row.name);
            EXPECT_EQ(control->GetPos(), row.place);
            EXPECT_TRUE(control->IsVisible());
        }
    }
};

TEST_F(RealLayoutRows, EveryControlIsInItsPlace) {
    ExpectInPlace(kControls);
    auto* root = dynamic_cast<CContainerUI*>(manager.GetRoot());
    // Rows can only show that the listed children exist. The table lists root children 0 to 6, so
    // the count is what catches an additional one.
    EXPECT_EQ(root->GetCount(), 7);  // the commented-out block builds nothing
}

TEST_F(RealLayoutRows, EveryStatusPageIsInItsPlaceWhenShown) {
    CTabLayoutUI* status = Tab(L"tab_status");
    ASSERT_NE(status, nullptr);
    // The loops and the table of button names both rely on eight pages, so another count ends the
    // test here.
    ASSERT_EQ(status->GetCount(), 8);
    EXPECT_EQ(status->GetCurSel(), 0);
    for (int page = 0; page < 8; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Selecting comes first because the row check needs visible controls. In the first round
        // page 0 is already current, so selecting the current page has to succeed too.
        ASSERT_TRUE(status->SelectItem(page));
        ExpectInPlace(StatusPageRows(page));
        // Looks at all eight pages after each switch, so a page left visible from the round before
        // is caught.
        for (int other = 0; other < 8; ++other)
            EXPECT_EQ(status->GetItemAt(other)->IsVisible(), other == page) << other;
    }
}

TEST_F(RealLayoutRows, EveryProgressPageIsInItsPlaceWhenShown) {
    CTabLayoutUI* progress = Tab(L"progress");
    ASSERT_NE(progress, nullptr);
    // Five is also the length of the name table that the row builder indexes.
    ASSERT_EQ(progress->GetCount(), 5);
    EXPECT_EQ(progress->GetCurSel(), 0);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_TRUE(progress->SelectItem(page));
        ExpectInPlace(ProgressPageRows(page));
    }
}

TEST_F(RealLayout, WindowAttributesAndFonts) {
    EXPECT_EQ(manager.GetInitSize().cx, 458);
    EXPECT_EQ(manager.GetInitSize().cy, 358);
    // Braces give a RECT as left, top, right, bottom, while Place takes left, top, width, height.
    EXPECT_EQ(manager.GetSizeBox(), (RECT{4, 4, 4, 4}));
    EXPECT_EQ(manager.GetCaptionRect(), (RECT{0, 0, 0, 358}));
    EXPECT_TRUE(manager.IsShadowShown());
    EXPECT_EQ(manager.GetShadowSize(), 3);
    EXPECT_EQ(manager.GetShadowPosition().x, 0);
    EXPECT_EQ(manager.GetShadowPosition().y, 0);
    EXPECT_EQ(manager.GetShadowColor(), 0x333333u);

    const std::vector<TFontInfo>& fonts = manager.GetFonts();
    ASSERT_EQ(fonts.size(), 4u);
    // A font's index here is the number the text expectations use: font 2 has size 13, and font 3
    // has size 25 and is the only bold one.
    const int sizes[] = {11, 12, 13, 25};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fonts[i].face, L"微软雅黑");
        EXPECT_EQ(fonts[i].size, sizes[i]);
        EXPECT_EQ(fonts[i].bold, i == 3);
    }
    EXPECT_EQ(manager.GetDefaultFont(), 1);
    EXPECT_EQ(render.fonts.size(), 4u);  // handed to the render
}

TEST_F(RealLayout, TextsFontsColoursAndAlignment) {
    struct Expected {
        std::wstring text;
        int font;
        DWORD color;
        UINT format;
        RECT rect;
    };
    // DT_LEFT is zero in the Windows headers, so joining it to this flag changes nothing; it only
    // spells out the alignment.
    const UINT one = DT_SINGLELINE;
    // The title's control spans 30 to 416 across, but its text is drawn from 32 to 414, 2 pixels
    // in on each side. The other texts use their control's whole rectangle. The last three belong
    // to progress page 0, which is the current page at this point.
    const std::vector<Expected> expected = {
        {L"Sonvira播放器插件", 1, 0xFFB6E2E5, DT_WORDBREAK, RECT{32, 8, 414, 28}},
        {L"　　使用帮助", 0, 0xFFB0D4EB, one | DT_LEFT, Place(0, 336, 68, 22)},
        {L"" SITE_HOST, 0, 0xFFB0D4EB, one | DT_CENTER | DT_VCENTER, Place(165, 331, 128, 27)},
        {L"支持我们　", 0, 0xFFB0D4EB, one | DT_RIGHT, Place(390, 336, 68, 22)},
        {L"您的电脑上次修复在", 2, 0xFFFFFFFF, one | DT_VCENTER | DT_RIGHT,
         Place(129, 220, 122, 30)},
        {L"1", 3, 0xFFFFFFFF, one | DT_VCENTER | DT_CENTER, Place(251, 220, 48, 30)},
        {L"天前", 2, 0xFFFFFFFF, one | DT_VCENTER | DT_LEFT, Place(299, 220, 30, 30)},
    };
    manager.Paint(render, RECT{0, 0, 458, 358});
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        const DrawnText* drawn = render.TextOf(e.text);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->font, e.font);
        EXPECT_EQ(drawn->color, e.color);
        EXPECT_EQ(drawn->format, e.format);
        EXPECT_EQ(drawn->rect, e.rect);
    }

    // The other progress pages' texts, each drawn once its page shows.
    CTabLayoutUI* progress = Tab(L"progress");
    // Starts with page 1's text, hence the index page - 1 below.
    const std::wstring kPageTexts[] = {L"准备就绪，修复即将开始", L"修复完成",
                                       L"准备就绪，还原即将开始", L"还原完成"};
    for (int page = 1; page < 5; ++page) {
        const std::wstring& text = kPageTexts[page - 1];
        SCOPED_TRACE(page);
        // Drops the paints before this one. The next paint must lack the text while its page is
        // hidden, so finding it after the switch proves that the second paint drew it.
        render.Clear();
        manager.Paint(render, RECT{0, 0, 458, 358});
        EXPECT_EQ(render.TextOf(text), nullptr);
        progress->SelectItem(page);
        manager.Paint(render, RECT{0, 0, 458, 358});
        const DrawnText* drawn = render.TextOf(text);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->font, 2);
        EXPECT_EQ(drawn->format, one | DT_VCENTER | DT_CENTER);
    }
}

TEST_F(RealLayout, PicturesAndTheirPlaces) {
    // Gives every number a size first; the lines below then replace some of them, so they have to
    // stay after this loop.
    for (int n = 134; n <= 153; ++n) render.images[std::to_wstring(n)] = SIZE{458, 358};
    render.images[L"135"] = render.images[L"137"] = SIZE{60, 20};
    render.images[L"152"] = SIZE{10, 10};
    render.images[L"153"] = SIZE{13, 12};
    render.images[L"151"] = SIZE{458, 32};
    render.images[L"139"] = SIZE{18, 18};
    for (int n : {140, 141, 143, 145, 149}) render.images[std::to_wstring(n)] = SIZE{116, 116};
    manager.Paint(render, RECT{0, 0, 458, 358});

    // Returns the first drawing of that picture, or null if it wasn't drawn. The pointer refers
    // into the render's list, so it holds only while that list is unchanged.
    auto find = [&](const std::wstring& res) -> const DrawnImage* {
        for (const DrawnImage& d : render.drawn)
            if (d.res == res) return &d;
        return nullptr;
    };
    struct Expected {
        std::wstring res;
        RECT source;
        RECT dest;
    };
    // Picture 140 is stretched from 116 to 132 pixels, while 141 keeps its 116 and is centred:
    // (132 - 116) / 2 = 8, giving 163 + 8 = 171 and 60 + 8 = 68. Pictures 135 and 137 are 60 wide,
    // and only their first 20 pixels are used.
    const std::vector<Expected> expected = {
        {L"134", Place(0, 0, 458, 358), Place(0, 0, 458, 358)},
        {L"139", Place(0, 0, 18, 18), Place(10, 8, 18, 18)},
        {L"137", Place(0, 0, 20, 20), Place(418, 0, 20, 20)},
        {L"135", Place(0, 0, 20, 20), Place(438, 0, 20, 20)},
        {L"140", Place(0, 0, 116, 116), Place(163, 60, 132, 132)},
        {L"141", Place(0, 0, 116, 116), Place(171, 68, 116, 116)},
        {L"150", Place(0, 0, 458, 358), Place(106, 268, 246, 46)},
        {L"151", Place(0, 0, 458, 32), Place(0, 328, 458, 30)},
        {L"152", Place(0, 0, 10, 10), Place(10, 339, 10, 10)},
        {L"153", Place(0, 0, 13, 12), Place(390, 338, 13, 12)},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.res);
        const DrawnImage* d = find(e.res);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->restype, L"png");
        EXPECT_EQ(d->source, e.source);
        EXPECT_EQ(d->dest, e.dest);
    }
    // Each page draws its own button picture; hot ones show with the pointer over them.
    CTabLayoutUI* status = Tab(L"tab_status");
    // Keeps drawing order and repeats, so comparing with a list of one also proves that no second
    // button picture was drawn.
    auto buttonPictures = [&] {
        std::vector<std::wstring> shown;
        for (const DrawnImage& d : render.drawn)
            if (d.res == L"141" || d.res == L"143" || d.res == L"145" || d.res == L"149")
                shown.push_back(d.res);
        return shown;
    };
    struct PageCase {
        int page;
        bool pointerOver;
        std::wstring picture;
    };
    // Pages 4 and 6 are left out because they hold an animation and no button. Under the pointer
    // page 5 goes from 143 to 145 and page 7 from 149 to 141, while page 0 keeps 141.
    const PageCase kCases[] = {{0, false, L"141"}, {1, false, L"145"}, {2, false, L"141"},
                               {3, false, L"141"}, {5, false, L"143"}, {7, false, L"149"},
                               {0, true, L"141"},  {5, true, L"145"},  {7, true, L"141"}};
    for (const PageCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " over " << c.pointerOver);
        status->SelectItem(c.page);
        // The middle of the button square: 163 + 66 = 229 and 60 + 66 = 126. The page is selected
        // before the move, so its own button is the one under the pointer.
        if (c.pointerOver) manager.OnMouseMove(POINT{229, 126});
        render.Clear();
        manager.Paint(render, Place(163, 60, 132, 132));
        EXPECT_EQ(buttonPictures(), std::vector<std::wstring>{c.picture});
        // Ends the hover, so that it can't carry over into the next case.
        manager.OnMouseLeave();
    }
}

TEST_F(RealLayout, AnimationsAskForTheirGifAndTickOnlyOnTheirPage) {
    FakeRender animated;
    // The vector takes a count and then a value: 142 frames of 30 each. That the count equals the
    // picture's number means nothing; 148 gets as many frames.
    animated.animations[L"142"] = std::vector<int>(142, 30);
    animated.animations[L"148"] = std::vector<int>(142, 30);
    // Replaces the fixture's render by the one that knows the animations. It has to happen before
    // either page is shown, since the frames are read then.
    manager.Init(&host, &animated);
    auto* repairing = dynamic_cast<CGifAnimUI*>(At({1, 0, 4, 1}));
    auto* restoring = dynamic_cast<CGifAnimUI*>(At({1, 0, 6, 1}));
    ASSERT_NE(repairing, nullptr);
    ASSERT_NE(restoring, nullptr);
    // Playing from the start (autoplay), also while hidden; its frames are read when it is
    // first shown.
    EXPECT_TRUE(repairing->IsPlaying());
    EXPECT_EQ(repairing->GetFrameCount(), 0);
    EXPECT_TRUE(host.timers.empty());

    Tab(L"tab_status")->SelectItem(4);
    EXPECT_EQ(repairing->GetFrameCount(), 142);
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers.begin()->first.first, repairing);
    EXPECT_EQ(host.timers.begin()->second, 30u);
    Tab(L"tab_status")->SelectItem(6);
    // Still one timer, but with another owner: leaving page 4 must stop its timer as page 6 starts
    // its own.
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers.begin()->first.first, restoring);
    // Page 5 has a button in the middle, so both animations are hidden and no timer may remain.
    Tab(L"tab_status")->SelectItem(5);
    EXPECT_TRUE(host.timers.empty());
}

// The document as embedded: UTF-8, CR LF line ends, the declaration first, no BOM, and the
// site host written into the footer.
TEST(LayoutResource, IsStoredAsWritten) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(133), L"XML");
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // Resource data has no terminating zero, so the length has to come from the resource itself.
    const std::string text(data, SizeofResource(module, found));
    // Searching backwards from position 0 can match only at the very start, so a byte order mark
    // in front would fail this as well.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        ++lf;
        // A lone line feed raises only the first count, so the two differ as soon as one line ends
        // without a carriage return. The index test keeps a line feed in first position from
        // reading before the text.
        if (i > 0 && text[i - 1] == '\r') ++crlf;
    }
    // Without a lower bound, a text with no line ends would pass the comparison below as 0 == 0.
    EXPECT_GT(lf, 100u);
    EXPECT_EQ(crlf, lf);
    // The quotes on both sides make the host the attribute's whole value, not just a part of it.
    EXPECT_NE(text.find("text=\"" SITE_HOST "\""), std::string::npos);
    EXPECT_EQ(text.find('@'), std::string::npos);
    // Every page carries its "page" number and pages 1 to 7 their comment.
    for (const char* comment : {"[还原]检测存在", "[修复]检测存在但不完整", "[安装]检测不存在",
                                "修复中", "修复成功", "还原中", "还原成功"})
        EXPECT_NE(text.find(std::string("<!-- ") + comment + " -->"), std::string::npos) << comment;
}
