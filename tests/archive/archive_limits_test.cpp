// Archives aimed at ZIP64 and at 32-bit limits: every build, 32-bit or 64-bit, Linux or
// Windows, must give the same answer for each, and write nothing for any that is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ArchiveReader.h"
#include "MemorySource.h"
#include "temp_wine_prefix.h"
#include "zip_builder.h"

namespace {

const size_t kEndRecordSize = 22;

std::string Zip64Extra(const std::vector<uint64_t>& values) {
    std::string block;
    Put16(block, 0x0001);
    Put16(block, static_cast<uint32_t>(8 * values.size()));
    for (uint64_t v : values) Put64(block, v);
    return block;
}

// A ZIP64 end record (entries, central directory as the 32-bit record has it) and its
// locator put in front of the 32-bit end record; what minizip reads as a ZIP64 archive.
std::string WithZip64End(std::string zip, uint64_t entries, bool record = true,
                         bool locator = true) {
    const size_t end = zip.size() - kEndRecordSize;
    const uint32_t centralSize = ReadLe32(reinterpret_cast<const unsigned char*>(&zip[end + 12]));
    const uint32_t centralOffset = ReadLe32(reinterpret_cast<const unsigned char*>(&zip[end + 16]));
    std::string inserted;
    if (record) {
        Put32(inserted, 0x06064b50);
        Put64(inserted, 44);
        Put16(inserted, 45);
        Put16(inserted, 45);
        Put32(inserted, 0);
        Put32(inserted, 0);
        Put64(inserted, entries);
        Put64(inserted, entries);
        Put64(inserted, centralSize);
        Put64(inserted, centralOffset);
    }
    if (locator) {
        Put32(inserted, 0x07064b50);
        Put32(inserted, 0);
        Put64(inserted, end);  // where the ZIP64 end record starts
        Put32(inserted, 1);
    }
    return zip.insert(end, inserted);
}

std::string Patched16(std::string zip, size_t offset, uint32_t v) {
    zip[offset] = static_cast<char>(v & 0xff);
    zip[offset + 1] = static_cast<char>(v >> 8);
    return zip;
}

std::string Patched32(std::string zip, size_t offset, uint32_t v) {
    Patch32(zip, offset, v);
    return zip;
}

std::string OneEntry(const std::function<void(ZipEntry&)>& change = nullptr) {
    ZipEntry e = FileEntry("a.txt", "hello, limits");
    if (change) change(e);
    return BuildZip({e});
}

size_t Central(const std::string& zip) { return CentralHeaderOffset(zip, 0); }
size_t EndRecord(const std::string& zip) { return zip.size() - kEndRecordSize; }

// Both headers of the one entry declaring the same size in one field (compressed at 18 of
// the local header and 20 of the central one, uncompressed at 22 and 24).
std::string DeclaringCompressed(uint32_t size) {
    std::string zip = OneEntry([&](ZipEntry& e) {
        e.damageLocal = [=](std::string& local) { Patch32(local, 18, size); };
    });
    return Patched32(zip, Central(zip) + 20, size);
}

std::string DeclaringUncompressed(uint32_t size) {
    return OneEntry([&](ZipEntry& e) { e.declaredSize = size; });
}

// The central entry's local header offset at 0xFFFFFFFF, the real one in a ZIP64 extra
// block; bytesInFront of junk come before the archive.
std::string Zip64Offset(uint64_t offset, size_t bytesInFront = 0) {
    std::string zip = OneEntry([&](ZipEntry& e) { e.centralExtra = Zip64Extra({offset}); });
    zip = Patched32(zip, Central(zip) + 42, 0xffffffff);
    return std::string(bytesInFront, 'j') + zip;
}

enum Outcome {
    REFUSED,       // OpenArchiveFromMemory gives none
    ITEM_REFUSED,  // it opens; the item gives ARCHIVE_ERR_CORRUPT, extraction too
    DATA_REFUSED,  // the record is filled; extraction fails on the data
    EXTRACTED,
};

struct Case {
    const char* what;
    std::string zip;
    Outcome outcome;
};

std::vector<Case> Cases() {
    const uint64_t fiveGiB = 5ull << 30;
    std::string plain = OneEntry();
    std::string threeEntries =
        BuildZip({FileEntry("one", "1"), FileEntry("two", "22"), FileEntry("three", "333")});
    std::string lastIsZip64 =
        Patched32(threeEntries, CentralHeaderOffset(threeEntries, 2) + 24, 0xffffffff);
    std::string centralSizes = OneEntry([&](ZipEntry& e) {
        e.centralExtra = Zip64Extra({fiveGiB, fiveGiB});
    });
    centralSizes = Patched32(Patched32(centralSizes, Central(centralSizes) + 20, 0xffffffff),
                             Central(centralSizes) + 24, 0xffffffff);
    auto localMarkers = [](uint16_t flags) {
        return OneEntry([=](ZipEntry& e) {
            e.flags = flags;
            e.damageLocal = [](std::string& local) {
                Patch32(local, 18, 0xffffffff);
                Patch32(local, 22, 0xffffffff);
            };
        });
    };
    const size_t end = EndRecord(plain);

    return {
        {"a plain archive", plain, EXTRACTED},
        // The end of the archive.
        {"ZIP64 end record and locator, 32-bit fields plain", WithZip64End(plain, 1), REFUSED},
        {"ZIP64 count above 2^32",
         WithZip64End(Patched16(Patched16(plain, end + 8, 0xffff), end + 10, 0xffff),
                      (1ull << 32) + 1),
         REFUSED},
        {"ZIP64 locator alone", WithZip64End(plain, 1, false, true), REFUSED},
        {"ZIP64 end record alone", WithZip64End(plain, 1, true, false), REFUSED},
        {"end record: disk 0xFFFF", Patched16(plain, end + 4, 0xffff), REFUSED},
        {"end record: count 0xFFFF", Patched16(Patched16(plain, end + 8, 0xffff), end + 10, 0xffff),
         REFUSED},
        {"end record: central size 0xFFFFFFFF", Patched32(plain, end + 12, 0xffffffff), REFUSED},
        {"end record: central offset 0xFFFFFFFF", Patched32(plain, end + 16, 0xffffffff), REFUSED},
        // Central entries.
        {"central ZIP64 extra: sizes of 5 GiB", centralSizes, REFUSED},
        {"central ZIP64 extra with no marker",
         OneEntry([&](ZipEntry& e) { e.centralExtra = Zip64Extra({fiveGiB}); }), REFUSED},
        {"central ZIP64 offset that wraps 2^32", Zip64Offset(1ull << 32), REFUSED},
        {"central ZIP64 offset that wraps 2^64", Zip64Offset(~0ull - 15, 16), REFUSED},
        {"central uncompressed size 0xFFFFFFFF, no extra",
         Patched32(plain, Central(plain) + 24, 0xffffffff), REFUSED},
        {"central header offset 0xFFFFFFFF, no extra",
         Patched32(plain, Central(plain) + 42, 0xffffffff), REFUSED},
        {"central disk 0xFFFF", Patched16(plain, Central(plain) + 34, 0xffff), REFUSED},
        {"the last of three entries asks for ZIP64", lastIsZip64, REFUSED},
        // Local headers.
        {"local ZIP64 extra", OneEntry([&](ZipEntry& e) {
             e.localExtra = Zip64Extra({13, 13});
         }),
         REFUSED},
        {"local sizes 0xFFFFFFFF", localMarkers(0), REFUSED},
        {"local sizes 0xFFFFFFFF, data descriptor bit", localMarkers(8), REFUSED},
        // Sizes at 32-bit limits, declared in both headers.
        {"uncompressed size 0xFFFFFFFF", DeclaringUncompressed(0xffffffff), REFUSED},
        {"uncompressed size 0xFFFFFFFE", DeclaringUncompressed(0xfffffffe), ITEM_REFUSED},
        {"uncompressed size 0x80000000", DeclaringUncompressed(0x80000000), ITEM_REFUSED},
        {"uncompressed size 0x7FFFFFFF", DeclaringUncompressed(0x7fffffff), DATA_REFUSED},
        {"compressed size 0xFFFFFFFF", DeclaringCompressed(0xffffffff), REFUSED},
        {"compressed size 0x80000000", DeclaringCompressed(0x80000000), ITEM_REFUSED},
        {"compressed size 0x7FFFFFFF", DeclaringCompressed(0x7fffffff), DATA_REFUSED},
        // 32-bit offsets that, with the bytes in front, pass 2^32.
        {"header offset past 2^32 with bytes in front",
         std::string(256, 'j') + Patched32(plain, Central(plain) + 42, 0xffffff00), ITEM_REFUSED},
    };
}

class ArchiveLimitsTest : public ::testing::Test {
protected:
    TempWinePrefix prefix;
};

TEST_F(ArchiveLimitsTest, SameAnswerOnEveryBuild) {
    const std::string folder = prefix.HostPath("users/Public/rurez");
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        auto reader = OpenArchiveFromMemory(c.zip.data(), static_cast<uint32_t>(c.zip.size()));
        ASSERT_EQ(c.outcome != REFUSED, reader != nullptr);
        if (!reader) continue;
        ASSERT_EQ(ARCHIVE_OK, SetExtractFolder(reader.get(), "C:\\Users\\Public\\rurez"));
        ArchiveItem item;
        memset(&item, 0x5a, sizeof item);
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), -1, &item));
        EXPECT_EQ(1, item.index);

        memset(&item, 0x5a, sizeof item);
        int32_t queried = GetArchiveItem(reader.get(), 0, &item);
        int32_t extracted = ExtractArchiveItem(reader.get(), 0, "a.txt");
        const bool written = TempWinePrefix::Exists(folder + "/a.txt");
        switch (c.outcome) {
            case ITEM_REFUSED:
                EXPECT_EQ(ARCHIVE_ERR_CORRUPT, queried);
                EXPECT_EQ(0x5a5a5a5a, item.index);
                EXPECT_EQ(ARCHIVE_ERR_CORRUPT, extracted);
                EXPECT_FALSE(written);
                break;
            case DATA_REFUSED:
                ASSERT_EQ(ARCHIVE_OK, queried);
                EXPECT_GE(item.compressedSize, 0);
                EXPECT_GE(item.uncompressedSize, 0);
                EXPECT_TRUE(item.compressedSize == INT32_MAX || item.uncompressedSize == INT32_MAX);
                EXPECT_EQ(ARCHIVE_ERR_INFLATE, extracted);
                EXPECT_FALSE(written);
                break;
            case EXTRACTED:
                ASSERT_EQ(ARCHIVE_OK, queried);
                EXPECT_EQ(ARCHIVE_OK, extracted);
                EXPECT_EQ("hello, limits", TempWinePrefix::ReadFile(folder + "/a.txt"));
                break;
            case REFUSED:
                break;
        }
        if (written) remove((folder + "/a.txt").c_str());
    }
    // Nothing at all of the refused ones: the decoder folder holds nothing but the one
    // extracted file, which is gone again.
    EXPECT_TRUE(TempWinePrefix::List(folder).empty());
}

// The archive layer's seeks, at the ends of the 32-bit range: a target past 4 GiB fails and
// leaves the position, however the sum of base and offset would wrap.
TEST(MemorySourceTest, SeeksStayInside32Bits) {
    const unsigned char bytes[16] = {};
    MemorySource source;
    source.data = bytes;
    source.size = sizeof bytes;
    zlib_filefunc_def functions;
    FillMemoryFunctions(&source, &functions);
    voidpf stream = functions.zopen_file(functions.opaque, "memory", 0);
    struct Step {
        uLong offset;
        int origin;
        long result;
        uint32_t position;
    } steps[] = {
        {10, ZLIB_FILEFUNC_SEEK_SET, 0, 10},
        {static_cast<uLong>(-5), ZLIB_FILEFUNC_SEEK_CUR, -1, 10},  // wraps to 5 if added
        {static_cast<uLong>(-16), ZLIB_FILEFUNC_SEEK_END, -1, 10},
        {0xffffffff, ZLIB_FILEFUNC_SEEK_SET, 0, 0xffffffff},  // past the end: reads give 0
        {1, ZLIB_FILEFUNC_SEEK_CUR, -1, 0xffffffff},
        {0, ZLIB_FILEFUNC_SEEK_END, 0, 16},
        {0, 7, -1, 16},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.result, functions.zseek_file(functions.opaque, stream, s.offset, s.origin))
            << s.offset << " from " << s.origin;
        EXPECT_EQ(s.position, source.position) << s.offset << " from " << s.origin;
    }
    unsigned char into[4];
    source.position = 0xffffffff;
    EXPECT_EQ(0u, functions.zread_file(functions.opaque, stream, into, sizeof into));
}

}  // namespace
