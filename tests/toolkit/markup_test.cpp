// The layout reader: value syntax, building order, what is ignored, and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "UIMarkup.h"
#include "UIModel.h"
#include "fake_render.h"
#include "temp_wine_prefix.h"

namespace {

// Checks how layout text becomes a tree of controls, from parsing single attribute values up to
// loading whole documents. The value tests call the toolkit's parse functions directly. The reader
// tests wrap a fragment in a Window element, load it into a manager and then look controls up by
// name or by child index. The manager keeps its current tree when a load is refused, so the
// failure tests load a good layout first and check afterwards that it is still there.
std::string Doc(const std::string& body, const std::string& window = "size=\"100,50\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Window " + window + ">\r\n" + body +
           "\r\n</Window>\r\n";
}

// Passes the length explicitly, so the empty string and layouts of an exact byte count reach the
// reader as they are.
bool Load(CPaintManagerUI& manager, const std::string& text) {
    return manager.LoadLayoutFromMemory(text.data(), text.size());
}

// Gives null for a control that isn't a container, and for a null control too, since dynamic_cast
// of null is null.
CControlUI* Child(CControlUI* control, int index) {
    auto* container = dynamic_cast<CContainerUI*>(control);
    return container ? container->GetItemAt(index) : nullptr;
}

}  // namespace

TEST(LayoutValues, NumbersListsBooleansColours) {
    struct RectCase {
        const wchar_t* text;
        RECT expected;
    };
    // Numbers are taken by position and missing ones are 0. One that can't be read becomes 0 but
    // keeps its place: "-3,2,x,7" gives right 0 and bottom 7, without moving the 7 up. A fifth
    // number is dropped.
    const RectCase rects[] = {
        {L"10,8", {10, 8, 0, 0}}, {L"418,0,20,20", {418, 0, 20, 20}}, {L"", {0, 0, 0, 0}},
        {L"4", {4, 0, 0, 0}},     {L"-3,2,x,7", {-3, 2, 0, 7}},       {L"1,2,3,4,5", {1, 2, 3, 4}},
    };
    for (const RectCase& c : rects) EXPECT_EQ(toolkit::ParseRect(c.text), c.expected) << c.text;
    EXPECT_EQ(toolkit::ParseSize(L"458,358").cx, 458);
    EXPECT_EQ(toolkit::ParseSize(L"458,358").cy, 358);
    EXPECT_EQ(toolkit::ParseInt(L"abc"), 0);

    EXPECT_TRUE(toolkit::ParseBool(L"true"));
    // Only the exact lower-case word counts, so other spellings, 1 and even a trailing space mean
    // false.
    for (const wchar_t* no : {L"True", L"TRUE", L"1", L"yes", L"", L"true "})
        EXPECT_FALSE(toolkit::ParseBool(no)) << no;

    // The leading # is optional, and eight digits are read with alpha first.
    EXPECT_EQ(toolkit::ParseColor(L"#FFB6E2E5"), 0xFFB6E2E5u);
    EXPECT_EQ(toolkit::ParseColor(L"FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(toolkit::ParseColor(L"#333333"), 0x00333333u);  // six digits: alpha 0
}

TEST(LayoutValues, ImageDescriptors) {
    toolkit::ImageDescriptor image =
        toolkit::ParseImage(L"res='137' restype='png' source='20,0,40,20' dest='10,3,20,13'");
    EXPECT_EQ(image.res, L"137");
    EXPECT_EQ(image.restype, L"png");
    EXPECT_TRUE(image.hasSource);
    // The parentheses around RECT{...} are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(image.source, (RECT{20, 0, 40, 20}));
    EXPECT_TRUE(image.hasDest);
    EXPECT_EQ(image.dest, (RECT{10, 3, 20, 13}));

    image = toolkit::ParseImage(L"res='134' restype='png'");
    EXPECT_FALSE(image.hasSource);
    EXPECT_FALSE(image.hasDest);

    // Empty values and unknown keys are ignored.
    image = toolkit::ParseImage(L"res='' restype='png' fade='128' source=''");
    // Emptiness goes by res alone, as restype is still filled in here. An empty source leaves
    // hasSource false, which keeps "no source given" apart from a source of four zeros.
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.restype, L"png");
    EXPECT_FALSE(image.hasSource);
}

TEST(LayoutValues, Utf8RoundTripAndBadBytes) {
    const std::string text = "Sonvira播放器插件　𝄞";
    EXPECT_EQ(toolkit::WideToUtf8(toolkit::Utf8ToWide(text.c_str())), text);
    // Past U+FFFF: one wide character on Linux, a surrogate pair on Windows; a lone
    // surrogate keeps its three-byte form (tests/text has the whole table).
    EXPECT_EQ(toolkit::Utf8ToWide("\xF0\x9D\x84\x9E"), std::wstring(L"\U0001D11E"));
    // 0xD834 splits into the bits 1101, 100000 and 110100, which give the bytes ED, A0 and B4.
    EXPECT_EQ(toolkit::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD834))), "\xED\xA0\xB4");
    // The literal is split before "b" because b is a hex digit and would be taken into the \xFF
    // escape. The stray FF becomes one U+FFFD, and so does the unfinished sequence E6 92, not one
    // for each of its bytes.
    EXPECT_EQ(toolkit::Utf8ToWide("a\xFF"
                                  "b\xE6\x92"),
              L"a\uFFFDb\uFFFD");
}

TEST(LayoutReader, BuildsElementsInDocumentOrderAndSkipsComments) {
    CPaintManagerUI manager;
    // The text starts with a UTF-8 byte order mark, ahead of the XML declaration. The second
    // comment holds complete elements, which would show up as extra children if comments were read
    // as markup.
    const std::string doc =
        "\xEF\xBB\xBF" + Doc("<!-- a comment -->\r\n"
                             "<VerticalLayout name=\"root\">\r\n"
                             "  <Label name=\"a\" />\r\n"
                             "  <!--\r\n  <Button name=\"hidden\" />\r\n  <HorizontalLayout>\r\n"
                             "    <Label name=\"inner\" />\r\n  </HorizontalLayout>\r\n  -->\r\n"
                             "  <HorizontalLayout name=\"b\">   \r\n  </HorizontalLayout>\r\n"
                             "  <Text name=\"c\" />\r\n  <GifAnim name=\"d\" />\r\n"
                             "  <TabLayout name=\"e\"></TabLayout>\r\n"
                             "</VerticalLayout>");
    ASSERT_TRUE(Load(manager, doc));
    CControlUI* root = manager.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"root");
    const wchar_t* classes[] = {L"Label", L"HorizontalLayout", L"Text", L"GifAnim", L"TabLayout"};
    // Exactly five also shows that the line breaks and spaces between the tags make no controls.
    // Asserted, so that a wrong count stops the test before the loop below uses the indices.
    ASSERT_EQ(dynamic_cast<CContainerUI*>(root)->GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(Child(root, i)->GetClass(), classes[i]);
    EXPECT_EQ(manager.FindControl(L"hidden"), nullptr);
    EXPECT_EQ(manager.FindControl(L"inner"), nullptr);
    EXPECT_EQ(manager.GetInitSize().cx, 100);
    EXPECT_EQ(manager.GetClientSize().cy, 50);
    // The root fills the window's 100 by 50 although no host or render has been attached.
    EXPECT_EQ(root->GetPos(), (RECT{0, 0, 100, 50}));
}

TEST(LayoutReader, PagesAreNumberedByOrderAndFontsByOrder) {
    CPaintManagerUI manager;
    ASSERT_TRUE(Load(manager, Doc("<Font id=\"3\" name=\"first\" size=\"11\" />"
                                  "<Font id=\"0\" name=\"second\" default=\"true\" bold=\"true\" />"
                                  "<Font id=\"1\" name=\"third\" default=\"yes\" />"
                                  "<TabLayout name=\"tab\">"
                                  "  <Label page=\"2\" name=\"written-first\" />"
                                  "  <Label page=\"0\" name=\"written-second\" />"
                                  "  <Label page=\"1\" name=\"written-third\" />"
                                  "</TabLayout>")));
    auto* tab = dynamic_cast<CTabLayoutUI*>(manager.FindControl(L"tab"));
    ASSERT_NE(tab, nullptr);
    // The first page written is selected and shown, although its page attribute says 2.
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_EQ(tab->GetItemAt(0)->GetName(), L"written-first");
    EXPECT_TRUE(tab->GetItemAt(0)->IsVisible());
    EXPECT_FALSE(tab->GetItemAt(1)->IsVisible());
    EXPECT_EQ(tab->GetItemAt(2)->GetName(), L"written-third");

    const std::vector<TFontInfo>& fonts = manager.GetFonts();
    ASSERT_EQ(fonts.size(), 3u);
    // The font with id 3 is at index 0: ids play no part, only the order in the document.
    EXPECT_EQ(fonts[0].face, L"first");
    EXPECT_EQ(fonts[0].size, 11);
    EXPECT_EQ(fonts[1].face, L"second");
    EXPECT_EQ(fonts[1].size, 12);  // size missing
    EXPECT_TRUE(fonts[1].bold);
    EXPECT_FALSE(fonts[2].bold);
    EXPECT_EQ(manager.GetDefaultFont(), 1);  // "yes" isn't "true"
    // Indices 0 to 2 stand for themselves, and the rest fall back to the default font, 1. That
    // includes 3, though the first font was written with that id.
    for (const auto& [font, resolved] : {std::pair{0, 0}, {2, 2}, {3, 1}, {-1, 1}, {99, 1}})
        EXPECT_EQ(manager.ResolveFont(font), resolved) << font;
}

TEST(LayoutReader, AttributesApplyInWrittenOrderUnknownOnesAreIgnored) {
    CPaintManagerUI manager;
    ASSERT_TRUE(Load(manager, Doc("<HorizontalLayout>"
                                  "<Button name=\"a\" width=\"20\" height=\"20\" "
                                  "pos=\"418,0,20,20\" float=\"true\" />"
                                  "<Button name=\"b\" pos=\"5,6,25,36\" width=\"-4\" "
                                  "float=\"true\" />"
                                  "<Button name=\"c\" pos=\"5,6,25,36\" width=\"40\" "
                                  "float=\"true\" sparkle=\"yes\" page=\"3\" />"
                                  "<Label name=\"d\" width=\"30\" name=\"e\" />"
                                  "<Blink name=\"unknown\"><Label name=\"inside\" /></Blink>"
                                  "</HorizontalLayout>",
                                  "size=\"500,40\" roundcorner=\"4,4\" shadowsize=\"21\"")));
    // For a, pos alone would make the width 20 − 418, which is negative, yet the button is 20 wide
    // as its width attribute says. For b, pos gives 25 − 5 = 20 by 36 − 6 = 30, and the later
    // width of -4 is ignored. For c, the later width of 40 replaces the 20 from pos.
    EXPECT_EQ(manager.FindControl(L"a")->GetPos(), Place(418, 0, 20, 20));
    EXPECT_EQ(manager.FindControl(L"b")->GetPos(), Place(5, 6, 20, 30));
    EXPECT_EQ(manager.FindControl(L"c")->GetPos(), Place(5, 6, 40, 30));
    // An attribute written twice doesn't refuse the layout; the later value wins.
    EXPECT_EQ(manager.FindControl(L"d"), nullptr);
    EXPECT_NE(manager.FindControl(L"e"), nullptr);
    // An unknown element is dropped together with its children, while the load as a whole still
    // succeeds.
    EXPECT_EQ(manager.FindControl(L"unknown"), nullptr);
    EXPECT_EQ(manager.FindControl(L"inside"), nullptr);
    EXPECT_EQ(manager.GetShadowSize(), 0);  // outside -20..20
}

TEST(LayoutReader, RefusesWhatIsMissingTooLargeOrNotWellFormed) {
    const std::string good = Doc("<VerticalLayout name=\"kept\" />");
    // Some of these are well-formed but still refused: a root that isn't Window, and a Window with
    // a font but no control. The cut at 80 bytes falls right after the opening VerticalLayout tag
    // (40 bytes of declaration, 24 of Window, 16 of tag), leaving both elements open.
    const std::string bad[] = {
        "",
        "not xml at all",
        Doc("<VerticalLayout>"),
        Doc("<VerticalLayout></HorizontalLayout>"),
        Doc("<VerticalLayout><Label name=\"x\" /></VerticalLayout>").substr(0, 80),
        "<Window><VerticalLayout /></Window><Window />",
        "<Layout><VerticalLayout /></Layout>",
        Doc("<Font name=\"only a font\" />"),
        Doc("<Label name=\"a\" text=\"no end quote /></Label>"),
    };
    CPaintManagerUI manager;
    ASSERT_TRUE(Load(manager, good));
    CControlUI* kept = manager.GetRoot();
    for (const std::string& text : bad) {
        EXPECT_FALSE(Load(manager, text)) << text;
        // Compares the pointer, not the name, so a tree rebuilt with the same content would fail
        // as well.
        EXPECT_EQ(manager.GetRoot(), kept);  // nothing half-attached
    }

    // A tree nested deeper than the toolkit builds is refused, not a crash.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<VerticalLayout>";
    for (int i = 0; i < 100000; ++i) deep += "</VerticalLayout>";
    EXPECT_FALSE(Load(manager, Doc(deep)));
    EXPECT_EQ(manager.GetRoot(), kept);
    std::string nested;
    // Two hundred levels must still build, so the depth limit lies somewhere between this and the
    // 100000 above.
    for (int i = 0; i < 200; ++i) nested += "<HorizontalLayout>";
    nested += "<Label name=\"deep\" />";
    for (int i = 0; i < 200; ++i) nested += "</HorizontalLayout>";
    EXPECT_TRUE(Load(manager, Doc(nested)));
    EXPECT_NE(manager.FindControl(L"deep"), nullptr);
    ASSERT_TRUE(Load(manager, good));
    kept = manager.GetRoot();

    // Up to 4 MiB is read, one byte more is refused.
    std::string largest = good;
    // The spaces go after the closing Window tag, before the final line break. White space is
    // allowed there, so the text stays well-formed and only its size changes.
    largest.insert(largest.size() - 2, CPaintManagerUI::kMaxLayoutBytes - good.size(), ' ');
    ASSERT_EQ(largest.size(), 4194304u);
    EXPECT_TRUE(Load(manager, largest));
    largest.insert(largest.size() - 2, 1, ' ');
    EXPECT_FALSE(Load(manager, largest));
}

TEST(LayoutReader, ReadsFilesAndResourcesAndReportsFailures) {
    TempWinePrefix prefix;
    const std::string folder = prefix.Root() + "/layouts";
    TempWinePrefix::MakeDirs(folder);
    const std::string good = Doc("<VerticalLayout name=\"from-file\" />");
    TempWinePrefix::WriteFile(folder + "/good.xml", good);
    TempWinePrefix::WriteFile(folder + "/broken.xml", Doc("<VerticalLayout>"));
    std::string huge = good;
    // Over the limit by the length of the good layout, and otherwise valid, so size is the only
    // reason to refuse it.
    huge.insert(huge.size() - 2, CPaintManagerUI::kMaxLayoutBytes, ' ');
    TempWinePrefix::WriteFile(folder + "/huge.xml", huge);
    auto path = [&](const std::string& name) {
        return toolkit::Utf8ToWide((folder + "/" + name).c_str());
    };

    CPaintManagerUI manager;
    EXPECT_TRUE(manager.LoadLayout(path("good.xml"), LAYOUT_FROM_FILE));
    EXPECT_NE(manager.FindControl(L"from-file"), nullptr);
    // Each failure says why.
    const std::pair<const char*, const char*> failures[] = {
        {"missing.xml", "can't read the layout file"},
        {"broken.xml", "isn't well-formed XML"},
        {"huge.xml", "more than the 4194304 accepted"}};
    for (const auto& [name, why] : failures) {
        // A fresh string for each case, so an earlier message can't satisfy the search.
        std::string error;
        EXPECT_FALSE(manager.LoadLayout(path(name), LAYOUT_FROM_FILE, &error)) << name;
        EXPECT_NE(error.find(why), std::string::npos) << name << ": " << error;
    }
    std::string error;
    const std::string notWindow = "<VerticalLayout />";
    EXPECT_FALSE(manager.LoadLayoutFromMemory(notWindow.data(), notWindow.size(), &error));
    EXPECT_NE(error.find("root element isn't Window"), std::string::npos) << error;
    EXPECT_FALSE(manager.LoadLayout(path(""), LAYOUT_FROM_FILE));  // the folder
    EXPECT_FALSE(manager.LoadLayout(L"", LAYOUT_FROM_FILE));
    // The tree from good.xml has outlived each failed load since.
    EXPECT_NE(manager.FindControl(L"from-file"), nullptr);

    // This test carries no resources: every number is missing, and so is what isn't one.
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    for (const wchar_t* source : {L"133", L"0", L"", L"abc", L"13x", L"-133", L"99999999"})
        EXPECT_FALSE(manager.LoadLayout(source, LAYOUT_FROM_RESOURCES)) << source;
    EXPECT_FALSE(manager.LoadLayout(L"133", LAYOUT_FROM_RESOURCES, &error));
    // The string still held the message about the root element; comparing the whole text shows
    // that a new failure replaces it and doesn't append.
    EXPECT_EQ(error, "no layout resource \"133\" of type xml");
    EXPECT_NE(manager.FindControl(L"from-file"), nullptr);
}
