// The item records GetArchiveItem hands out: count, names, attributes, times, header checks
// and the cache, on archives built here and on the real payload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ArchiveReader.h"
#include "fixture_calls.h"
#include "zip_builder.h"

namespace {

// A file that can't be opened gives an empty string. The tests that then open it stop at
// ASSERT_TRUE(reader), because an empty block is refused.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reader works on the string's own bytes, so the string must outlive the reader and must not
// be reallocated meanwhile. That is why tests that go on to use the reader keep the archive in a
// named variable beside it.
std::unique_ptr<ArchiveReader> Open(const std::string& zip) {
    return OpenArchiveFromMemory(zip.data(), static_cast<uint32_t>(zip.size()));
}

// Joins the two halves into one count of 100-nanosecond steps since 1601, so that times compare as
// plain numbers.
uint64_t Ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// 11644473600 is the number of seconds from 1601 to 1970, so Unix second 0 becomes
// 116444736000000000.
uint64_t TicksOfUnix(int64_t seconds) { return uint64_t(seconds + 11644473600LL) * 10000000ULL; }

// The tests' local time zone is fixed at UTC+8, so the MS-DOS time 2020-06-15 10:20:30 of
// the built entries is 02:20:30 UTC.
const int64_t kDosTimeAsUtc = 1592187630;

class ArchiveReaderTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. POSIX zone strings count the offset
    // westwards, so CST-8 means eight hours ahead of UTC. tzset makes the C library take up the
    // new value.
    static void SetUpTestSuite() {
        setenv("TZ", "CST-8", 1);
        tzset();
    }
};

TEST_F(ArchiveReaderTest, CountQueryOnPayloadAndIndicesOutOfRange) {
    std::string payload = ReadWhole(SONVIRA_PAYLOAD_ARCHIVE);
    auto reader = Open(payload);
    ASSERT_TRUE(reader);
    ArchiveItem item;
    // The 0x5a filling makes any byte the call leaves unwritten show up in the memcmp below.
    memset(&item, 0x5a, sizeof item);
    // Index -1 asks for the number of entries, which comes back in index with the rest of the
    // record zeroed.
    ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), -1, &item));
    ArchiveItem expected;
    memset(&expected, 0, sizeof expected);
    expected.index = 14;
    EXPECT_EQ(0, memcmp(&expected, &item, sizeof item));

    // 14 is one past the last entry and -2 is just below the count query, so both edges of the
    // accepted range are tried.
    for (int32_t bad : {14, -2, INT32_MIN}) {
        memset(&item, 0x5a, sizeof item);
        EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, GetArchiveItem(reader.get(), bad, &item)) << bad;
        // A refused call must leave index as the caller had it; four bytes of 0x5a read as this
        // integer.
        EXPECT_EQ(0x5a5a5a5a, item.index);
    }
    EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, GetArchiveItem(nullptr, 0, &item));
    EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, ExtractArchiveItem(nullptr, 0, "x"));
    EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, SetExtractFolder(nullptr, "C:\\out"));
}

TEST_F(ArchiveReaderTest, PayloadRecords) {
    std::string payload = ReadWhole(SONVIRA_PAYLOAD_ARCHIVE);
    auto reader = Open(payload);
    ASSERT_TRUE(reader);
    const char* const* names = kPayloadEntryNames;
    for (int i = 0; i < 14; ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), i, &item)) << i;
        EXPECT_EQ(i, item.index);
        EXPECT_STREQ(names[i], item.itemName);
        // Entries 2 and 3 are Rpl/ and Rpl/Codecs/. They carry the directory attribute 0x10, the
        // files the archive attribute 0x20, and only files have a size to compare with a file on
        // disk.
        bool folder = i == 2 || i == 3;
        EXPECT_EQ(folder ? 0x10u : 0x20u, item.attributes) << names[i];
        EXPECT_EQ(TicksOfUnix(SONVIRA_PAYLOAD_TIME), Ticks(item.writeTime)) << names[i];
        if (!folder) {
            std::string file = ReadWhole(std::string(SONVIRA_PAYLOAD_FILES "/") + names[i]);
            EXPECT_EQ(int32_t(file.size()), item.uncompressedSize);
            // The comparison is strict, so a payload file stored without compression would fail
            // here.
            EXPECT_LT(item.compressedSize, item.uncompressedSize);
        }
    }
}

TEST_F(ArchiveReaderTest, OpenRefusesWhatIsNotASingleDiskArchive) {
    std::string good = BuildZip({FileEntry("a.txt", "hello")});
    std::string multiDisk = good;
    // With no comment the end record is the last 22 bytes, and its disk number starts 4 bytes in.
    multiDisk[multiDisk.size() - 22 + 4] = 1;  // number of this disk
    // Joins the local part straight to the end record, which still states the size and offset of a
    // directory that is gone.
    std::string lostCentral =
        good.substr(0, good.find("PK\x01\x02")) + good.substr(good.size() - 22);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", std::string(4096, 'x')},
        {"second disk", multiDisk},
        {"central directory missing", lostCentral},
    };
    for (const Case& c : cases) EXPECT_FALSE(Open(c.bytes)) << c.what;
    EXPECT_FALSE(OpenArchiveFromMemory(nullptr, 100));
    // The unedited archive has to open, or the refusals above would say nothing about the edits.
    EXPECT_TRUE(Open(good));
}

// An archive of no entries is nothing but its end record: it opens, and has no items.
TEST_F(ArchiveReaderTest, EmptyArchivesOpenWithNoItems) {
    std::string empty = BuildZip({});
    ASSERT_EQ(22u, empty.size());
    std::string commented = empty;
    // Offset 20 is the low byte of the comment length, which has to match the five bytes added
    // next.
    commented[20] = 5;
    commented += "hello";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"end record only", empty},
        {"with a comment", commented},
        {"after other bytes", std::string(300, 'x') + empty},
    };
    for (const Case& c : cases) {
        auto reader = Open(c.bytes);
        ASSERT_TRUE(reader) << c.what;
        ArchiveItem item;
        memset(&item, 0x5a, sizeof item);
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), -1, &item)) << c.what;
        // The count comes back as 0, which makes index 0 itself out of range in the two calls that
        // follow.
        EXPECT_EQ(0, item.index) << c.what;
        EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, GetArchiveItem(reader.get(), 0, &item)) << c.what;
        EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, ExtractArchiveItem(reader.get(), 0, "x")) << c.what;
    }

    // What only looks like one stays refused.
    auto edited = [&](size_t offset, char value) {
        // Edits a copy, so each case made this way differs from the valid record in a single byte.
        std::string bytes = empty;
        bytes[offset] = value;
        return bytes;
    };
    // The first case is one byte short of the 22 that an end record needs.
    std::string refused[] = {
        empty.substr(0, 21), edited(4, 1),  // another disk
        edited(10, 1),                      // an entry, with no central directory
        edited(12, 4),                      // a central directory of 4 bytes before the record
        edited(20, 9),                      // a comment longer than the block
    };
    for (const std::string& bytes : refused)
        EXPECT_FALSE(Open(bytes)) << testing::PrintToString(bytes);
}

// Drive prefixes and leading separators go, in any mix: C:/C:\/x becomes x. A parent step goes
// together with the folder before it, whichever slash is used, so a\..\b\..\c becomes c. Dots that
// are just part of a name, as in a..b/..c, stay.
TEST_F(ArchiveReaderTest, StoredNamesAreMadeRelative) {
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"C:\\x\\y.dll", "x\\y.dll"},
        {"/abs/y", "abs/y"},
        {"\\\\srv\\share\\f", "srv\\share\\f"},
        {"a/../b", "b"},
        {"a\\..\\b\\..\\c", "c"},
        {"a\\../b", "b"},
        {"a/..\\b", "b"},
        {"C:/C:\\/x", "x"},
        {"Rpl/Codecs/cook.dll", "Rpl/Codecs/cook.dll"},
        {"../x", "../x"},  // not enclosed: left for extraction to refuse
        {"a..b/..c", "a..b/..c"},
    };
    std::vector<ZipEntry> entries;
    // Entries are added in case order, so index i below means the same case in the table and in
    // the archive.
    for (const Case& c : cases) entries.push_back(FileEntry(c.stored, "data"));
    std::string zip = BuildZip(entries);
    auto reader = Open(zip);
    ASSERT_TRUE(reader);
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), int32_t(i), &item)) << cases[i].stored;
        EXPECT_STREQ(cases[i].expected, item.itemName) << cases[i].stored;
    }
}

// For hosts 0, 7, 11 and 14 the expected value is the low byte of the external attributes. For 3
// and 19 it is built from the high half: start with 0x20, add 0x10 if bit 0x40000000 is set, add
// 0x01 if the owner's write bit 0x00800000 is clear. So 0x81240000 gives 0x21 and 0x41ed0000 gives
// 0x30.
TEST_F(ArchiveReaderTest, AttributesByHost) {
    struct Case {
        uint8_t host;
        uint32_t external;
        uint32_t expected;
    } cases[] = {
        {0, 0x20, 0x20},       {0, 0x10, 0x10},       {0, 0x27, 0x27},       {11, 0x03, 0x03},
        {14, 0x24, 0x24},      {7, 0x01, 0x01},       {3, 0x00800000, 0x20}, {3, 0x81240000, 0x21},
        {3, 0x40800000, 0x30}, {3, 0x41ed0000, 0x30}, {3, 0x81a40020, 0x20}, {19, 0x0, 0x21},
    };
    std::vector<ZipEntry> entries;
    for (const Case& c : cases) {
        ZipEntry e = FileEntry("f", "");
        e.host = c.host;
        e.external = c.external;
        entries.push_back(e);
    }
    std::string zip = BuildZip(entries);
    auto reader = Open(zip);
    ASSERT_TRUE(reader);
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), int32_t(i), &item));
        EXPECT_EQ(cases[i].expected, item.attributes)
            << "host " << int(cases[i].host) << " external " << std::hex << cases[i].external;
    }
}

TEST_F(ArchiveReaderTest, TimesFromDosTimeAndUtBlock) {
    // Three different values, so that a time landing in the wrong field is noticed.
    const int32_t m = 1600000000, a = 1600000100, c = 1600000200;
    const uint64_t dos = TicksOfUnix(kDosTimeAsUtc);
    // The explicit length 4 keeps the zero bytes of the block's id and size, at which a plain C
    // string would end.
    std::string other = std::string("\x0a\x00\x04\x00", 4) + "abcd";  // another block first
    // A time the UT block doesn't supply falls back to the MS-DOS time. Values are packed without
    // gaps in the order modification, access, creation, so with flags 6 the first value is the
    // access time. With flags 7 and a single value, just the modification time is taken.
    struct Case {
        const char* what;
        std::string extra;
        uint64_t write, access, creation;
    } cases[] = {
        {"no extra", "", dos, dos, dos},
        {"modification only", UtBlock(1, {m}), TicksOfUnix(m), dos, dos},
        {"all three in order", UtBlock(7, {m, a, c}), TicksOfUnix(m), TicksOfUnix(a),
         TicksOfUnix(c)},
        {"access and creation", UtBlock(6, {a, c}), dos, TicksOfUnix(a), TicksOfUnix(c)},
        {"after another block", other + UtBlock(1, {m}), TicksOfUnix(m), dos, dos},
        {"flags announce more than the block holds", UtBlock(7, {m}).substr(0, 9), TicksOfUnix(m),
         dos, dos},
        {"block size claims more than the field", std::string("UT\xff\x00\x03", 5) + "\x00\x2d",
         dos, dos, dos},
        {"only the first UT block counts", UtBlock(1, {m}) + UtBlock(1, {a}), TicksOfUnix(m), dos,
         dos},
        {"four bytes: not scanned", std::string("UT\x01\x00", 4), dos, dos, dos},
    };
    std::vector<ZipEntry> entries;
    for (const Case& cs : cases) {
        ZipEntry e = FileEntry("t", "x");
        // The central extra field stays empty, so these times can come only from the local header.
        e.localExtra = cs.extra;
        entries.push_back(e);
    }
    std::string zip = BuildZip(entries);
    auto reader = Open(zip);
    ASSERT_TRUE(reader);
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), int32_t(i), &item)) << cases[i].what;
        EXPECT_EQ(cases[i].write, Ticks(item.writeTime)) << cases[i].what;
        EXPECT_EQ(cases[i].access, Ticks(item.accessTime)) << cases[i].what;
        EXPECT_EQ(cases[i].creation, Ticks(item.creationTime)) << cases[i].what;
    }
}

TEST_F(ArchiveReaderTest, LocalHeaderMustAgreeWithCentralEntry) {
    // The returned function holds copies of offset and value, because BuildZip calls it long after
    // this lambda has returned.
    auto at = [](size_t offset, uint8_t value) {
        return [=](std::string& local) { local[offset] = static_cast<char>(value); };
    };
    struct Case {
        const char* what;
        std::function<void(ZipEntry&)> change;
        int32_t expected;
    } cases[] = {
        {"signature", [&](ZipEntry& e) { e.damageLocal = at(0, 'X'); }, ARCHIVE_ERR_CORRUPT},
        {"method", [&](ZipEntry& e) { e.damageLocal = at(8, 0); }, ARCHIVE_ERR_CORRUPT},
        {"CRC", [&](ZipEntry& e) { e.damageLocal = at(14, 0x77); }, ARCHIVE_ERR_CORRUPT},
        {"CRC with data descriptor bit",
         [&](ZipEntry& e) {
             // Bit 3 says that the CRC and sizes follow the data, so the local CRC isn't held
             // against the central one. The damage is the same as in the case before, but here the
             // entry is accepted.
             e.flags = 8;
             e.damageLocal = at(14, 0x77);
         },
         ARCHIVE_OK},
        {"compressed size", [&](ZipEntry& e) { e.damageLocal = at(18, 1); }, ARCHIVE_ERR_CORRUPT},
        {"uncompressed size", [&](ZipEntry& e) { e.damageLocal = at(22, 1); }, ARCHIVE_ERR_CORRUPT},
        {"name length", [&](ZipEntry& e) { e.damageLocal = at(26, 4); }, ARCHIVE_ERR_CORRUPT},
        {"bzip2 method", [&](ZipEntry& e) { e.method = 12; }, ARCHIVE_ERR_CORRUPT},
        {"name over 259", [&](ZipEntry& e) { e.name = std::string(260, 'n'); },
         ARCHIVE_ERR_CORRUPT},
        {"name of 259", [&](ZipEntry& e) { e.name = std::string(259, 'n'); }, ARCHIVE_OK},
    };
    for (const Case& c : cases) {
        ZipEntry e = FileEntry("entry.bin", "some data");
        // The change has to come before BuildZip, which is what runs damageLocal on the finished
        // local header.
        c.change(e);
        std::string zip = BuildZip({e});
        auto reader = Open(zip);
        // Opening succeeds even for the damaged entries; the disagreement comes out when the item
        // is asked for.
        ASSERT_TRUE(reader) << c.what;
        ArchiveItem item;
        memset(&item, 0x5a, sizeof item);
        EXPECT_EQ(c.expected, GetArchiveItem(reader.get(), 0, &item)) << c.what;
        if (c.expected != ARCHIVE_OK) {
            EXPECT_EQ(0x5a5a5a5a, item.index) << c.what;
            // Extraction must fail with the same code as the query, not with one of its own.
            EXPECT_EQ(c.expected, ExtractArchiveItem(reader.get(), 0, "never.bin")) << c.what;
        }
    }
}

TEST_F(ArchiveReaderTest, LocalExtraFieldCutByTheArchiveEnd) {
    // A lone local header whose extra field runs past the end of the block.
    ZipEntry e = FileEntry("a", "");
    // Storing the empty content adds no data bytes, so the local part is 30 + 1 + 40 = 71 bytes
    // and the whole archive 140.
    e.method = 0;
    e.localExtra = std::string(40, 'e');
    std::string zip = BuildZip({e});
    // Claim a longer extra field than the bytes up to the central directory.
    zip[28] = static_cast<char>(200);
    // The field now seems to end at 31 + 200 = 231, beyond the 140 bytes there are, which counts
    // as a read error and not as corruption.
    auto reader = Open(zip);
    ASSERT_TRUE(reader);
    ArchiveItem item;
    EXPECT_EQ(ARCHIVE_ERR_READ, GetArchiveItem(reader.get(), 0, &item));
}

TEST_F(ArchiveReaderTest, CachedRecordIsServedWithoutReading) {
    std::string zip = BuildZip({FileEntry("one", "1"), FileEntry("two", "22")});
    auto reader = Open(zip);
    ASSERT_TRUE(reader);
    ArchiveItem first, second;
    // This call puts entry 1 in the cache, so it has to come before the headers are damaged.
    ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), 1, &first));
    // The archive is read in place: wreck both headers of entry 1 under the reader.
    zip[CentralHeaderOffset(zip, 1)] = 'X';
    // Searching from offset 4 passes over the signature of entry 0 and finds that of entry 1.
    zip[zip.find("PK\x03\x04", 4)] = 'X';
    ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), 1, &second));
    EXPECT_EQ(0, memcmp(&first, &second, sizeof first));
    // Asking for another entry replaces the cached record, which shows that one record is kept.
    EXPECT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), 0, &second));
    EXPECT_STREQ("one", second.itemName);
    // Entry 1 must now be read again, and this time the damage is seen.
    EXPECT_EQ(ARCHIVE_ERR_CORRUPT, GetArchiveItem(reader.get(), 1, &second));
}

TEST_F(ArchiveReaderTest, UnreadableCentralEntryStopsPositioningOnly) {
    std::string zip = BuildZip({FileEntry("a", "1"), FileEntry("b", "2"), FileEntry("c", "3")});
    zip[CentralHeaderOffset(zip, 1)] = 'X';
    auto reader = Open(zip);
    ASSERT_TRUE(reader);
    ArchiveItem item;
    // Entry 2 is intact, but the way to it leads over the broken header of entry 1.
    EXPECT_EQ(ARCHIVE_ERR_CORRUPT, GetArchiveItem(reader.get(), 2, &item));
    EXPECT_EQ(ARCHIVE_ERR_CORRUPT, GetArchiveItem(reader.get(), 1, &item));
    // Entry 0 lies before the damage, and the two failures leave the reader usable.
    ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), 0, &item));
    EXPECT_STREQ("a", item.itemName);
}

}  // namespace
