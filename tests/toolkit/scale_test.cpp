// The model's rules for drawing at a scale factor, placing tooltips and shortening a line:
// pure functions both drivers use.
#include <gtest/gtest.h>

#include <string>

#include "UIFocusRing.h"
#include "UIScale.h"
#include "UIText.h"
#include "fake_render.h"

namespace {

using toolkit::ScaleFactor;

TEST(ScaleFactor, QuarterStepsFromDpiAndValues) {
    const std::pair<double, int> dpis[] = {{0, 4},    {72, 4},   {96, 4},   {108, 5}, {120, 5},
                                           {132, 6},  {144, 6},  {168, 7},  {192, 8}, {240, 10},
                                           {288, 12}, {384, 16}, {960, 16}, {-5, 4}};
    for (const auto& [dpi, quarters] : dpis)
        EXPECT_EQ(ScaleFactor::ForDpi(dpi).Quarters(), quarters) << dpi;
    EXPECT_EQ(ScaleFactor::FromValue(1.125).Quarters(), 5);  // halves round up
    EXPECT_EQ(ScaleFactor::FromValue(0.0 / 0.0).Quarters(), 4);
}

// The window is round(458 × f) by round(358 × f); every layout size comes back as it was,
// and the pointer lands in the unit whose pixels it is on.
TEST(ScaleFactor, SizesRoundTripAndThePointerFindsItsUnit) {
    const std::tuple<int, SIZE> windows[] = {{4, {458, 358}},   {5, {573, 448}}, {6, {687, 537}},
                                             {7, {802, 627}},   {8, {916, 716}}, {10, {1145, 895}},
                                             {12, {1374, 1074}}};
    for (const auto& [quarters, size] : windows) {
        const ScaleFactor f = ScaleFactor::FromQuarters(quarters);
        SCOPED_TRACE(quarters);
        const SIZE device = f.ToDevice(SIZE{458, 358});
        EXPECT_EQ(device.cx, size.cx);
        EXPECT_EQ(device.cy, size.cy);
        for (LONG n = 0; n < 500; ++n) {
            EXPECT_EQ(f.ToLayoutSize({f.ToDevice(n), 0}).cx, n);
            // Every device pixel of unit n maps back to n, edges included.
            for (LONG x = f.ToDevice(n); x < f.ToDevice(n + 1); ++x) ASSERT_EQ(f.ToLayout(x), n);
        }
        EXPECT_EQ(f.ToLayout(-1), -1);  // left of the window
        // A repaint of device pixels covers all of them in layout units.
        const RECT dirty{3, 5, 11, 13};
        const RECT cover = f.ToDevice(f.LayoutCovering(dirty));
        EXPECT_TRUE(cover.left <= 3 && cover.top <= 5 && cover.right >= 11 && cover.bottom >= 13);
        EXPECT_GE(f.Thickness(2, 2), 2);
    }
}

// Pictures come from the smallest artwork at least as large as the factor, else the largest.
TEST(ScaleFactor, PicturesFromTheNearestLargerArtwork) {
    auto upTo3 = [](int k) { return k <= 3; };
    auto none = [](int) { return false; };
    const std::tuple<int, int, int> cases[] = {{4, 1, 1}, {5, 2, 1},  {6, 2, 1},  {8, 2, 1},
                                               {9, 3, 1}, {12, 3, 1}, {14, 3, 1}, {16, 3, 1}};
    for (const auto& [quarters, withArt, without] : cases) {
        EXPECT_EQ(ScaleFactor::FromQuarters(quarters).PictureFactor(upTo3, 4), withArt) << quarters;
        EXPECT_EQ(ScaleFactor::FromQuarters(quarters).PictureFactor(none, 4), without) << quarters;
    }
}

TEST(FocusRingMask, WholePixelsAtEveryFactorAndRoundWhenAsked) {
    for (int quarters : {4, 5, 6, 7, 8, 12}) {
        const ScaleFactor f = ScaleFactor::FromQuarters(quarters);
        const int side = f.ToDevice(128);
        const auto mask = toolkit::FocusRingMask(side, side, true, f);
        auto at = [&](int x, int y) { return mask[static_cast<size_t>(y) * side + x]; };
        SCOPED_TRACE(quarters);
        // Round: nothing in the corners or the middle, full along the edge's middle for at
        // least two pixels.
        EXPECT_EQ(at(0, 0), 0);
        EXPECT_EQ(at(side / 2, side / 2), 0);
        const int thickness = f.Thickness(2, 2);
        for (int i = 0; i < thickness; ++i) EXPECT_EQ(at(side / 2, i), toolkit::kFocusRingOpacity);
        EXPECT_EQ(at(side / 2, thickness + 1), 0);
        // A box: along its edges, rounded a little at the corners, empty inside.
        const auto box = toolkit::FocusRingMask(side, side / 4, false, f);
        EXPECT_EQ(box[static_cast<size_t>(side / 8) * side], toolkit::kFocusRingOpacity);
        EXPECT_EQ(box[side / 2], toolkit::kFocusRingOpacity);
        EXPECT_EQ(box[0], 0);
        EXPECT_EQ(box[static_cast<size_t>(side / 8) * side + side / 2], 0);
    }
}

TEST(PlaceToolTip, BelowUnlessItWouldCoverTheLinesOrLeaveTheScreen) {
    const RECT area{0, 0, 1024, 768};
    const RECT circle{400, 100, 532, 232};
    const SIZE tip{200, 40};
    // Nothing to keep clear: below.
    EXPECT_EQ(toolkit::PlaceToolTip(tip, circle, {}, area, 4).y, 236);
    // The line under it: beside it, on the right.
    const RECT line{366, 260, 566, 290};
    POINT at = toolkit::PlaceToolTip(tip, circle, line, area, 4);
    EXPECT_EQ(at.x, 536);
    EXPECT_EQ(at.y, 100);
    // No room on the right: on the left; none there either: above.
    at = toolkit::PlaceToolTip(tip, {800, 100, 932, 232}, {766, 260, 966, 290}, {0, 0, 1000, 768},
                               4);
    EXPECT_EQ(at.x, 800 - 4 - 200);
    at = toolkit::PlaceToolTip({500, 40}, circle, line, {0, 0, 1000, 768}, 4);
    EXPECT_EQ(at.y, 100 - 4 - 40);
    // At the screen's bottom with nothing to keep clear: above.
    EXPECT_EQ(toolkit::PlaceToolTip(tip, {0, 740, 50, 760}, {}, area, 4).y, 740 - 4 - 40);
}

TEST(ShortenPathToFit, ThePathGivesWayInItsMiddle) {
    auto within = [](size_t n) {
        return [n](const std::wstring& text) { return text.size() <= n; };
    };
    struct Case {
        std::wstring text;
        size_t room;
        std::wstring shown;
    } cases[] = {
        {L"修复失败：无法创建文件夹 C:\\Users\\Public\\rurez", 29,
         L"修复失败：无法创建文件夹 C:\\Users\\…\\rurez"},
        {L"修复失败：无法创建文件夹 C:\\Users\\Public\\rurez", 28,
         L"修复失败：无法创建文件夹 C:\\…\\rurez"},
        // Nothing fits: the shortest form, cut at the edge when drawn.
        {L"修复失败：无法创建文件夹 C:\\Users\\Public\\rurez", 5,
         L"修复失败：无法创建文件夹 C:\\…\\rurez"},
        {L"修复失败：找不到 Wine 前缀 "
         L"/home/ann/.var/app/com.usebottles.bottles/data/bottles/bottles/x",
         40, L"修复失败：找不到 Wine 前缀 /home/ann/.var/app/…/x"},
        // A path with words after it, and one with spaces in it.
        {L"修复失败：Wine 前缀 /home/ann/games/prefix 不属于当前用户", 36,
         L"修复失败：Wine 前缀 /home/…/prefix 不属于当前用户"},
        {L"还原失败：找不到文件夹 C:\\Program Files (x86)\\Common Files\\rurez", 30,
         L"还原失败：找不到文件夹 C:\\…\\rurez"},
        // No path, or too short a path to shorten: as it is.
        {L"还原未完成：3 项未能删除", 5, L"还原未完成：3 项未能删除"},
        {L"修复失败：无法写入 C:\\x", 5, L"修复失败：无法写入 C:\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolkit::ShortenPathToFit(c.text, within(c.room)), c.shown) << c.room;
}

}  // namespace
