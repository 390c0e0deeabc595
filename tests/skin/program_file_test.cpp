// The program file's icon group, version information and manifest.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "resource_view.h"

namespace {

// ---- Icon ---------------------------------------------------------------------------------

struct GroupEntry {
    // ReadGroup fills these by position, so their order must match its initialiser. A stored size
    // of 0 has already become 256 here.
    int width, height, colourCount, planes, bitCount;
    uint32_t bytes;
    int id;
};

// Returns an empty list for a malformed directory, which the test then reports as a wrong image
// count.
std::vector<GroupEntry> ReadGroup(const ResourceBytes& group) {
    std::vector<GroupEntry> out;
    // The 6-byte header holds a reserved 0, the type (1 for icons) and the number of entries.
    if (group.size < 6 || Le16(group.data) != 0 || Le16(group.data + 2) != 1) return out;
    const size_t count = Le16(group.data + 4);
    // Demanding the exact size, 6 + 14 * 12 = 174 bytes for twelve images, also keeps the reads in
    // the loop in bounds.
    if (group.size != 6 + 14 * count) return out;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = group.data + 6 + 14 * i;
        // A size byte can't hold 256, so 0 stands for it. The last two bytes name the RT_ICON
        // resource that holds the image.
        out.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, e[2], Le16(e + 4), Le16(e + 6),
                       Le32(e + 8), Le16(e + 12)});
    }
    return out;
}

TEST(ProgramIcon, GroupHoldsTwelveImagesOfFourSizesAndThreeDepths) {
    const ResourceBytes group = LoadOwnResource(RT_GROUP_ICON, 108);
    ASSERT_TRUE(group.found());
    EXPECT_EQ(ResourceLanguage(RT_GROUP_ICON, 108), 2052);
    const std::vector<GroupEntry> entries = ReadGroup(group);
    ASSERT_EQ(entries.size(), 12u) << "a well-formed directory of twelve images";

    std::set<std::pair<int, int>> seen;
    for (const GroupEntry& e : entries) {
        SCOPED_TRACE(std::to_string(e.width) + " px at " + std::to_string(e.bitCount) + " bpp");
        EXPECT_EQ(e.width, e.height);
        EXPECT_EQ(e.planes, 1);
        // The colour count is a single byte: 16 fits for 4-bit images, and 8 bits or more are
        // written as 0.
        EXPECT_EQ(e.colourCount, e.bitCount == 4 ? 16 : 0);
        EXPECT_TRUE(seen.emplace(e.width, e.bitCount).second) << "listed twice";

        const ResourceBytes image = LoadOwnResource(RT_ICON, e.id);
        ASSERT_TRUE(image.found()) << "ICON " << e.id;
        EXPECT_EQ(image.size, e.bytes) << "the directory's size matches the image";
        if (e.width == 256) {
            // The large images are PNGs: palette images at 4 and 8 bits, RGBA at 32.
            const PngHeader png = ReadPngHeader(image.data, image.size);
            ASSERT_TRUE(png.ok);
            EXPECT_EQ(png.width, 256u);
            EXPECT_EQ(png.height, 256u);
            EXPECT_EQ(png.colourType, e.bitCount == 32 ? 6 : 3);
            // PNG depth counts bits per channel, so 32 bpp RGBA is depth 8, while a palette image
            // keeps its 4 or 8.
            EXPECT_EQ(png.bitDepth, e.bitCount == 32 ? 8 : e.bitCount);
        } else {
            // The others are bitmaps: a header, twice the height for the mask, the depth,
            // and then exactly the palette, colour rows and mask rows.
            ASSERT_GE(image.size, 40u);
            EXPECT_EQ(Le32(image.data), 40u);
            EXPECT_EQ(int(Le32(image.data + 4)), e.width);
            EXPECT_EQ(int(Le32(image.data + 8)), 2 * e.height);
            EXPECT_EQ(Le16(image.data + 14), e.bitCount);
            // Bitmap rows are padded to 4 bytes. At 16 px and 4 bpp a colour row takes 8 bytes and
            // a mask row 4, so the image is 40 + 64 + (8 + 4) * 16 = 296 bytes.
            const size_t colourRow = ((e.width * e.bitCount + 31) / 32) * 4;
            const size_t maskRow = ((e.width + 31) / 32) * 4;
            // Each palette entry takes 4 bytes: 64 bytes in all at 4 bpp, 1024 at 8 bpp and none
            // at 32 bpp.
            const size_t palette = e.bitCount < 32 ? 4u << e.bitCount : 0;
            EXPECT_EQ(image.size, 40 + palette + (colourRow + maskRow) * e.height);
        }
    }
    std::set<std::pair<int, int>> expected;
    for (int size : {256, 48, 32, 16})
        for (int depth : {4, 8, 32}) expected.emplace(size, depth);
    // With no pair listed twice and twelve entries, equality means each size comes in each depth
    // exactly once.
    EXPECT_EQ(seen, expected);
}

// ---- Version information ------------------------------------------------------------------

struct VersionBlock {
    std::u16string key;
    int type = 0;
    // Points into the resource's own bytes, which must outlive the tree.
    const uint8_t* value = nullptr;
    size_t valueBytes = 0;
    std::vector<VersionBlock> children;
};

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Reads the block at d[0..n); false when a length runs past its parent.
bool ReadBlock(const uint8_t* d, size_t n, VersionBlock& out) {
    if (n < 6) return false;
    const size_t length = Le16(d);
    // The lower limit also guarantees progress: a child of length 0 would otherwise keep the loop
    // below in place for ever.
    if (length < 6 || length > n) return false;
    const size_t valueLength = Le16(d + 2);
    out.type = Le16(d + 4);
    size_t at = 6;
    for (; at + 1 < length && Le16(d + at) != 0; at += 2) out.key.push_back(Le16(d + at));
    // Skips the key's terminator and padding. The 15 letters of VS_VERSION_INFO end at 36, so the
    // value starts at Align4(38) = 40.
    at = Align4(at + 2);
    // Text blocks (type 1) give their value length in 16-bit units, binary blocks in bytes.
    out.valueBytes = out.type == 1 ? valueLength * 2 : valueLength;
    if (at + out.valueBytes > length) return false;
    out.value = d + at;
    // Whatever follows the value is a run of child blocks, each starting on a 4-byte boundary
    // counted from this block's start.
    for (at = Align4(at + out.valueBytes); at < length; at = Align4(at)) {
        VersionBlock child;
        if (!ReadBlock(d + at, length - at, child)) return false;
        // The child's length was checked by the call above, so this can't step past the parent's
        // end; the loop then skips the padding.
        at += Le16(d + at);
        out.children.push_back(std::move(child));
    }
    return true;
}

// Looks at direct children only and returns the first match, or null. The pointer refers into the
// parent's vector and is valid as long as that is unchanged.
const VersionBlock* Child(const VersionBlock& parent, const std::u16string& key) {
    for (const VersionBlock& c : parent.children)
        if (c.key == key) return &c;
    return nullptr;
}

TEST(ProgramVersion, CarriesTheProductsNumbersAndStrings) {
    const ResourceBytes bytes = LoadOwnResource(RT_VERSION, 1);
    ASSERT_TRUE(bytes.found());
    EXPECT_EQ(ResourceLanguage(RT_VERSION, 1), 2052);
    VersionBlock root;
    ASSERT_TRUE(ReadBlock(bytes.data, bytes.size, root));
    // ReadBlock accepts a length shorter than the data, so trailing bytes would go unnoticed
    // without this check.
    EXPECT_EQ(Le16(bytes.data), bytes.size) << "the root's length is the whole resource";
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    // Must hold before the fixed fields are read: 52 bytes are thirteen 32-bit values, and the
    // last one checked is at offset 36.
    ASSERT_EQ(root.valueBytes, 52u);

    const uint8_t* fixed = root.value;
    EXPECT_EQ(Le32(fixed), 0xFEEF04BDu) << "signature";
    EXPECT_EQ(Le32(fixed + 4), 0x00010000u) << "structure version";
    EXPECT_EQ(Le32(fixed + 8), 0x00010000u) << "file version 1.0";
    EXPECT_EQ(Le32(fixed + 12), 0u) << "file version .0.0";
    EXPECT_EQ(Le32(fixed + 16), 0x00010000u) << "product version 1.0";
    EXPECT_EQ(Le32(fixed + 20), 0u) << "product version .0.0";
    EXPECT_EQ(Le32(fixed + 24), 0x17u) << "flags mask";
    EXPECT_EQ(Le32(fixed + 28), 0u) << "flags";
    EXPECT_EQ(Le32(fixed + 32), 0x4u) << "32-bit Windows";
    EXPECT_EQ(Le32(fixed + 36), 1u) << "an application";

    const VersionBlock* strings = Child(root, u"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionBlock& table = strings->children[0];
    // The key is the language and the code page in hex: 0804, then 04b0, which is 1200. The
    // Translation value below must name the same pair.
    EXPECT_EQ(table.key, u"080404b0");
    std::map<std::u16string, std::u16string> found;
    for (const VersionBlock& s : table.children) {
        EXPECT_EQ(s.type, 1);
        ASSERT_GE(s.valueBytes, 2u);
        std::u16string text;
        // Stops before the last unit, the terminator: "1.0.0" takes 12 bytes, and i runs from 0 to
        // 8 for five characters.
        for (size_t i = 0; i + 2 < s.valueBytes; i += 2) text.push_back(Le16(s.value + i));
        EXPECT_EQ(Le16(s.value + s.valueBytes - 2), 0) << "terminated";
        found[s.key] = text;
    }
    const std::map<std::u16string, std::u16string> expected = {
        {u"CompanyName", u"The Sonvira developers"},
        {u"FileDescription", u"Sonvira播放器插件"},
        {u"FileVersion", u"1.0.0"},
        {u"InternalName", u"Sonvira"},
        {u"LegalCopyright", u"Copyright (c) 2026 The Sonvira developers"},
        {u"OriginalFilename", u"Sonvira.exe"},
        {u"ProductName", u"Sonvira播放器插件"},
        {u"ProductVersion", u"1.0.0"},
    };
    // Comparing whole maps catches an extra or missing string as well as a changed one.
    EXPECT_TRUE(found == expected);

    const VersionBlock* vars = Child(root, u"VarFileInfo");
    ASSERT_NE(vars, nullptr);
    const VersionBlock* translation = Child(*vars, u"Translation");
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(translation->valueBytes, 4u);
    EXPECT_EQ(Le16(translation->value), 0x0804) << "Chinese (PRC)";
    EXPECT_EQ(Le16(translation->value + 2), 1200) << "UTF-16";
}

// ---- Manifest -----------------------------------------------------------------------------

TEST(ProgramManifest, AsksForNoElevationTheCommonControlsAndPerMonitorDpi) {
    const ResourceBytes bytes = LoadOwnResource(RT_MANIFEST, 1);
    ASSERT_TRUE(bytes.found());
    // 1033 is US English; the icon group and version resources carry 2052 instead.
    EXPECT_EQ(ResourceLanguage(RT_MANIFEST, 1), 1033);
    // Built with an explicit size, since resource data needn't end in a zero. The parts are then
    // searched for one by one, so their order in the manifest doesn't matter.
    const std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
    for (const char* part :
         {"level=\"asInvoker\"", "uiAccess=\"false\"", "name=\"Microsoft.Windows.Common-Controls\"",
          "version=\"6.0.0.0\"", "processorArchitecture=\"x86\"",
          "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"",
          ">true/pm</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>",
          // Windows Vista, 7, 8, 8.1 and 10 (and 11, which shares 10's)
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
