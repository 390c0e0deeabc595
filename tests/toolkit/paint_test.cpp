// Painting through the render seam on small documents: text placement, pictures and their
// states, clipping, and animations with their timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIModel.h"
#include "fake_render.h"

namespace {

// Fixture that feeds small layout documents to a real CPaintManagerUI and reads back what reached
// the fake render and host. Tests call Load, then PaintAll or Paint with a smaller dirty
// rectangle, and check the recorded texts, pictures, frames, timers and invalidations.
class Painting : public ::testing::Test {
protected:
    // Wraps the body in a 200 × 100 window with two fonts, number 0 and the default number 1, then
    // attaches the fakes. ASSERT_TRUE in a helper only leaves the helper: after a failed load Init
    // is not called, but the calling test runs on.
    void Load(const std::string& body) {
        const std::string doc =
            "<Window size=\"200,100\"><Font name=\"f\" /><Font name=\"g\" default=\"true\" />" +
            body + "</Window>";
        ASSERT_TRUE(manager.LoadLayoutFromMemory(doc.data(), doc.size()));
        manager.Init(&host, &render);
    }
    // Clearing first means the records describe this paint alone. The pictures and animations
    // registered with the fake survive the clearing.
    void PaintAll() {
        render.Clear();
        manager.Paint(render, RECT{0, 0, 200, 100});
    }
    const DrawnImage* Drawn(const std::wstring& res) const {
        for (const DrawnImage& d : render.drawn)
            if (d.res == res) return &d;
        return nullptr;
    }
    CControlUI* Find(LPCWSTR name) const { return manager.FindControl(name); }

    // The manager is declared last and so destroyed first, while the render and host it was given
    // still exist. Keep this order.
    FakeRender render;
    FakeHost host;
    CPaintManagerUI manager;
};

}  // namespace

TEST_F(Painting, TextPlacementByControlAndAlign) {
    struct Case {
        std::string element;
        std::string align;  // empty: no align attribute
        UINT format;
    };
    const UINT one = DT_SINGLELINE;
    // A Label stays vertically centred whatever its align. A Button is centred both ways by
    // default, but left or right also moves its text to the top. Text wraps instead of keeping to
    // a single line.
    const Case cases[] = {
        {"Label", "", one | DT_VCENTER | DT_LEFT},
        {"Label", "left", one | DT_VCENTER | DT_LEFT},
        {"Label", "center", one | DT_VCENTER | DT_CENTER},
        {"Label", "vcenter", one | DT_VCENTER | DT_CENTER},
        {"Label", "right", one | DT_VCENTER | DT_RIGHT},
        {"Button", "", one | DT_VCENTER | DT_CENTER},
        {"Button", "center", one | DT_VCENTER | DT_CENTER},
        {"Button", "vcenter", one | DT_VCENTER | DT_CENTER},
        {"Button", "left", one | DT_TOP | DT_LEFT},
        {"Button", "right", one | DT_TOP | DT_RIGHT},
        {"Text", "", DT_WORDBREAK | DT_TOP | DT_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " align=" + c.align);
        // An empty align leaves the attribute out altogether, so the control's own default is
        // tested rather than an empty value.
        const std::string align = c.align.empty() ? "" : " align=\"" + c.align + "\"";
        // The padding moves the left edge to 10 and the top to 5; the right edge stays at 200 and
        // the height at 30, giving 10,5 to 200,35. The eight-digit colour carries its alpha in the
        // first two digits.
        Load("<VerticalLayout><" + c.element + " name=\"x\" text=\"words\" height=\"30\" " +
             "padding=\"10,5\" textcolor=\"#80102030\" font=\"0\"" + align +
             " /></VerticalLayout>");
        PaintAll();
        // Must stop the test here, since the next line indexes the first text.
        ASSERT_EQ(render.texts.size(), 1u);
        const DrawnText& t = render.texts[0];
        EXPECT_EQ(t.text, L"words");
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.color, 0x80102030u);
        EXPECT_EQ(t.font, 0);
        // Text keeps 2 pixels free on the left and the right.
        const RECT expected = c.element == "Text" ? RECT{12, 5, 198, 35} : Place(10, 5, 190, 30);
        EXPECT_EQ(t.rect, expected);
        // The whole window is dirty and the text lies inside its control, so nothing is cut off.
        EXPECT_EQ(t.clip, t.rect);
    }
}

TEST_F(Painting, EachControlIsClippedToItselfAndToTheDirtyPart) {
    Load(
        "<HorizontalLayout>"
        "<Label name=\"a\" text=\"left\" bkimage=\"res='1'\" />"
        "<Label name=\"b\" text=\"right\" font=\"5\" />"
        "</HorizontalLayout>");
    render.images[L"1"] = SIZE{10, 10};
    render.Clear();
    // The labels share the width, 0 to 100 and 100 to 200. The dirty part 50 to 150 therefore
    // leaves 50 to 100 of the first and 100 to 150 of the second; the rectangles to draw into stay
    // whole and only the clips shrink.
    manager.Paint(render, RECT{50, 20, 150, 60});
    ASSERT_EQ(render.texts.size(), 2u);
    EXPECT_EQ(render.texts[0].rect, Place(0, 0, 100, 100));
    EXPECT_EQ(render.texts[0].clip, (RECT{50, 20, 100, 60}));
    EXPECT_EQ(render.texts[1].clip, (RECT{100, 20, 150, 60}));
    EXPECT_EQ(render.texts[1].font, 1);  // no font 5: the default
    ASSERT_EQ(render.drawn.size(), 1u);
    EXPECT_EQ(render.drawn[0].dest, Place(0, 0, 100, 100));
    EXPECT_EQ(render.drawn[0].clip, (RECT{50, 20, 100, 60}));

    render.Clear();
    manager.Paint(render, RECT{120, 0, 200, 100});  // misses "a" altogether
    ASSERT_EQ(render.texts.size(), 1u);
    EXPECT_EQ(render.texts[0].text, L"right");
    EXPECT_TRUE(render.drawn.empty());

    Find(L"b")->SetVisible(false);
    PaintAll();
    ASSERT_EQ(render.texts.size(), 1u);
    EXPECT_EQ(render.texts[0].text, L"left");
}

TEST_F(Painting, PictureSourceAndDestAreCutAndMissingPicturesAreSkipped) {
    Load(
        "<HorizontalLayout>"
        "<Label name=\"a\" width=\"50\" bkimage=\"res='img' restype='png' "
        "source='10,0,90,30' dest='40,5,70,25'\" />"
        "<Label name=\"b\" width=\"50\" bkimage=\"res='img' source='80,0,90,10'\" />"
        "<Label name=\"c\" width=\"50\" bkimage=\"res='nowhere'\" text=\"still\" />"
        "</HorizontalLayout>");
    // The picture is smaller than the source asked for: 10..90 by 0..30 becomes 10..60 by 0..20.
    // The dest 40..70 ends at the control's edge, 50. The cuts are independent, so shortening dest
    // does not shorten source.
    render.images[L"img"] = SIZE{60, 20};
    PaintAll();
    ASSERT_EQ(render.drawn.size(), 1u);  // b's source lies outside the picture: nothing
    const DrawnImage& d = render.drawn[0];
    EXPECT_EQ(d.restype, L"png");
    EXPECT_EQ(d.source, (RECT{10, 0, 60, 20}));  // cut to the picture
    EXPECT_EQ(d.dest, (RECT{40, 5, 50, 25}));    // cut to the control
    EXPECT_NE(render.TextOf(L"still"), nullptr);
}

TEST_F(Painting, ButtonShowsItsStatePictureOrElseTheNormalOne) {
    Load(
        "<HorizontalLayout>"
        "<Button name=\"b\" width=\"40\" height=\"40\" text=\"go\" bkimage=\"res='bk'\" "
        "normalimage=\"res='n'\" hotimage=\"res='h'\" pushedimage=\"res='lost'\" />"
        "</HorizontalLayout>");
    // The pushed picture is left unregistered on purpose, to reach the fallback at the end.
    for (const wchar_t* res : {L"bk", L"n", L"h"}) render.images[res] = SIZE{40, 40};
    auto pictures = [&] {
        std::vector<std::wstring> names;
        for (const DrawnImage& d : render.drawn) names.push_back(d.res);
        return names;
    };
    PaintAll();
    EXPECT_EQ(pictures(), (std::vector<std::wstring>{L"bk", L"n"}));
    EXPECT_EQ(render.texts.size(), 1u);

    manager.OnMouseMove(POINT{10, 10});
    PaintAll();
    EXPECT_EQ(pictures(), (std::vector<std::wstring>{L"bk", L"h"}));
    ASSERT_FALSE(host.invalidated.empty());
    // Hovering asks the host to repaint the button's own rectangle, not the window.
    EXPECT_EQ(host.invalidated.back(), Place(0, 0, 40, 40));

    manager.OnLButtonDown(POINT{10, 10});  // the pushed picture can't be loaded
    PaintAll();
    // The fallback is the normal picture, not the hot one, even though the mouse is still over the
    // button.
    EXPECT_EQ(pictures(), (std::vector<std::wstring>{L"bk", L"n"}));
}

TEST_F(Painting, AnimationFramesDelaysAndTimers) {
    // Registered before Load, because the frames are counted and the timer started by the time
    // Load returns.
    render.animations[L"anim"] = {50, 0, 20};
    Load(
        "<TabLayout name=\"tab\">"
        "<HorizontalLayout><GifAnim name=\"g\" pos=\"0,0,30,40\" bkimageres=\"anim\" "
        "bkimagetype=\"PNG\" autoplay=\"true\" bkimage=\"res='bk'\" /></HorizontalLayout>"
        "<HorizontalLayout><GifAnim name=\"still\" bkimageres=\"anim\" /></HorizontalLayout>"
        "<HorizontalLayout />"
        "</TabLayout>");
    auto* gif = dynamic_cast<CGifAnimUI*>(Find(L"g"));
    ASSERT_NE(gif, nullptr);
    // With this picture available, an empty drawn list later shows that the animation ignores
    // bkimage, not that the picture was missing.
    render.images[L"bk"] = SIZE{1, 1};
    EXPECT_EQ(gif->GetFrameCount(), 3);
    EXPECT_EQ(gif->GetFrameDelay(1), 100);  // 0 counts as 100 ms
    EXPECT_EQ(gif->GetPos(), Place(0, 0, 30, 40));
    ASSERT_EQ(host.timers.size(), 1u);  // the one without autoplay keeps still
    // The host's timers are looked up by control and timer id. The at() calls throw if the timer
    // is not set, which fails the test.
    const auto key = std::make_pair(static_cast<CControlUI*>(gif), CGifAnimUI::kFrameTimer);
    EXPECT_EQ(host.timers.at(key), 50u);

    PaintAll();
    ASSERT_EQ(render.frames.size(), 1u);
    EXPECT_EQ(render.frames[0].frame, 0);
    EXPECT_EQ(render.frames[0].dest, Place(0, 0, 30, 40));  // scaled to the control
    EXPECT_TRUE(render.drawn.empty());                      // no background picture

    host.invalidated.clear();
    // Timers are fired by hand, so the test never waits for real time.
    manager.OnTimer(gif, CGifAnimUI::kFrameTimer);
    EXPECT_EQ(gif->GetCurrentFrame(), 1);
    EXPECT_EQ(host.timers.at(key), 100u);  // each frame for its own delay
    EXPECT_EQ(host.invalidated.size(), 1u);

    // Hidden, it holds no timer; shown again, it goes on from the frame it reached.
    auto* tab = dynamic_cast<CTabLayoutUI*>(Find(L"tab"));
    // Page 2 is the empty one, so the animation's page is hidden.
    tab->SelectItem(2);
    EXPECT_TRUE(host.timers.empty());
    PaintAll();
    EXPECT_TRUE(render.frames.empty());
    tab->SelectItem(0);
    EXPECT_EQ(host.timers.at(key), 100u);
    manager.OnTimer(gif, CGifAnimUI::kFrameTimer);
    manager.OnTimer(gif, CGifAnimUI::kFrameTimer);
    // Two ticks from frame 1 go to 2 and then wrap to 0, whose delay is 50.
    EXPECT_EQ(gif->GetCurrentFrame(), 0);  // round again
    EXPECT_EQ(host.timers.at(key), 50u);

    // A timer for a control of another tree is dropped, though that animation could play.
    FakeRender otherRender;
    otherRender.animations[L"anim"] = {50, 0, 20};
    FakeHost otherHost;
    CPaintManagerUI other;
    const std::string otherDoc =
        "<Window size=\"200,100\"><HorizontalLayout><GifAnim name=\"g\" bkimageres=\"anim\" "
        "autoplay=\"true\" /></HorizontalLayout></Window>";
    ASSERT_TRUE(other.LoadLayoutFromMemory(otherDoc.data(), otherDoc.size()));
    other.Init(&otherHost, &otherRender);
    auto* stranger = dynamic_cast<CGifAnimUI*>(other.FindControl(L"g"));
    ASSERT_NE(stranger, nullptr);
    // With three frames and autoplay, this animation would advance on a tick it accepted, so
    // staying at frame 0 shows that the manager turned the tick away.
    ASSERT_EQ(stranger->GetFrameCount(), 3);
    manager.OnTimer(stranger, CGifAnimUI::kFrameTimer);
    EXPECT_EQ(stranger->GetCurrentFrame(), 0);

    // Before the window goes, its timers are given back.
    manager.Init(nullptr, nullptr);
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(Painting, AnimationThatCantBeLoadedStaysEmptyAndNeedsNoTimer) {
    Load(
        "<HorizontalLayout><GifAnim name=\"g\" bkimageres=\"missing\" autoplay=\"true\" />"
        "</HorizontalLayout>");
    EXPECT_EQ(dynamic_cast<CGifAnimUI*>(Find(L"g"))->GetFrameCount(), 0);
    // Autoplay alone starts nothing: without frames there is nothing to advance.
    EXPECT_TRUE(host.timers.empty());
    PaintAll();
    EXPECT_TRUE(render.frames.empty());
}

TEST_F(Painting, ReplacedTreeGivesBackItsTimers) {
    render.animations[L"anim"] = {30, 30};
    Load(
        "<HorizontalLayout><GifAnim bkimageres=\"anim\" autoplay=\"true\" />"
        "</HorizontalLayout>");
    EXPECT_EQ(host.timers.size(), 1u);
    // Loading again replaces the tree under the same host, which must not keep a timer for a
    // control of the old one.
    Load("<HorizontalLayout />");
    EXPECT_TRUE(host.timers.empty());
}
