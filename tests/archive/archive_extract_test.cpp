// Extraction: where items land, how files are written and replaced, and what hostile
// archives get (codes, and nothing written outside the extract folder).
#include <dirent.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ArchiveReader.h"
#include "ReaderInternal.h"  // the stored extract folder
#include "fixture_calls.h"
#include "temp_wine_prefix.h"
#include "zip_builder.h"

namespace {

// Drives the archive reader against small ZIP files and checks the returned codes and the
// resulting files on disk. The fixture gives each test a drive C: of its own, photographs its tree
// before anything is extracted, and opens archives from memory with the extract folder already
// set. A typical test builds an archive, opens it, extracts items by index to a target name, then
// compares the folder's whole tree with an exact list, which also exposes temporary files left
// behind. Tests with unsafe targets compare the rest of the drive with the first snapshot too.
const char kFolder[] = "C:\\Users\\Public\\rurez";

// Bytes are read unchanged, with no newline translation. A file that can't be opened gives an
// empty string, just as an empty file does, so a test expecting an empty file also needs stat.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every path below root, as "dir/" or "file", for comparing whole trees.
void ListTree(const std::string& root, const std::string& below, std::vector<std::string>& out);

// Sorted because readdir gives names in no fixed order; expected lists must therefore be in byte
// order, capitals before small letters and "~" after both. A root that doesn't exist gives an
// empty list.
std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    ListTree(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

// GoogleTest constructs a new fixture for every TEST_F, so files, snapshot and archive bytes don't
// carry over from one test to the next.
class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override {
        // POSIX reverses the sign: CST-8 is eight hours ahead of UTC. ZIP's DOS times carry no
        // zone, so tests that expect an exact time from them need this fixed, and tzset makes the
        // C library take it up.
        setenv("TZ", "CST-8", 1);
        tzset();
        // Made before the snapshot, so that the folder the escape tests aim at doesn't itself
        // count as a change.
        TempWinePrefix::MakeDirs(prefix.HostPath("outside"));
        before = Tree(prefix.DriveC());
    }

    // The reader is given a pointer into zip_, not the caller's string, so a temporary may be
    // passed. The next call overwrites those bytes: finish with one reader before opening another.
    // An archive that is refused gives null, which the caller must check.
    std::unique_ptr<ArchiveReader> Open(const std::string& zip) {
        zip_ = zip;
        auto reader = OpenArchiveFromMemory(zip_.data(), static_cast<uint32_t>(zip_.size()));
        if (reader) SetExtractFolder(reader.get(), kFolder);
        return reader;
    }

    // The host's view of the folder kFolder names inside the prefix. Host("") is the folder
    // itself, with a trailing slash.
    std::string Host(const std::string& below) {
        return prefix.HostPath("users/Public/rurez/" + below);
    }

    // What changed in drive C: outside the extract folder since SetUp.
    std::vector<std::string> ChangedOutside() {
        std::vector<std::string> now = Tree(prefix.DriveC()), changed;
        for (const std::string& p : now) {
            // With a start position of 0, rfind can match only at the beginning, so this is a
            // starts-with test.
            if (p.rfind("users/Public/rurez", 0) == 0) continue;
            // Paths are compared, not contents; a test that puts a file outside reads it back
            // itself.
            if (std::find(before.begin(), before.end(), p) == before.end()) changed.push_back(p);
        }
        return changed;
    }

    TempWinePrefix prefix;
    // Paths on drive C: before the test acts. A test that adds files outside the extract folder
    // must take it again before calling ChangedOutside.
    std::vector<std::string> before;
    std::string zip_;
};

// Depth first, with each path given relative to root, which isn't listed itself. The recursion
// passes root unchanged and lengthens below: "a", then "a/b".
void ListTree(const std::string& root, const std::string& below, std::vector<std::string>& out) {
    std::string path = below.empty() ? root : root + "/" + below;
    struct stat st;
    // lstat describes a link rather than its target, so on Linux a link is listed like a file and
    // not entered. That keeps a link to a folder outside from mixing foreign files into the list.
    if (lstat(path.c_str(), &st) != 0) return;
    if (!below.empty()) out.push_back(below + (S_ISDIR(st.st_mode) ? "/" : ""));
    if (!S_ISDIR(st.st_mode)) return;
    if (DIR* dir = opendir(path.c_str())) {
        while (struct dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // Entering "." or ".." would recurse without end.
            if (name == "." || name == "..") continue;
            ListTree(root, below.empty() ? name : below + "/" + name, out);
        }
        closedir(dir);
    }
}

TEST_F(ExtractTest, PayloadLandsBelowTheFolderWithItsContentAndTimes) {
    auto reader = Open(ReadWhole(SONVIRA_PAYLOAD_ARCHIVE));
    ASSERT_TRUE(reader);
    ArchiveItem count;
    // Index -1 asks about the archive as a whole: the number of entries comes back in the index
    // field.
    ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), -1, &count));
    for (int i = 0; i < count.index; ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), i, &item));
        EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), i, item.itemName)) << item.itemName;
        std::string name = item.itemName;
        struct stat st;
        // An assertion that stops the test, because the checks below would otherwise read an
        // unfilled st.
        ASSERT_EQ(0, lstat(Host(name).c_str(), &st)) << name;
        // A trailing slash in the name is what marks an entry as a folder; there is no content to
        // compare for those.
        if (name.back() == '/') {
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
        } else {
            EXPECT_EQ(ReadWhole(std::string(SONVIRA_PAYLOAD_FILES "/") + name),
                      ReadWhole(Host(name)))
                << name;
            EXPECT_EQ(SONVIRA_PAYLOAD_TIME, st.st_mtime) << name;
        }
    }
    EXPECT_TRUE(ChangedOutside().empty());
    // Nothing but the entries: no temporary files left beside them.
    EXPECT_EQ(14u, Tree(Host("")).size());
}

TEST_F(ExtractTest, FolderItemsAndEmptyFiles) {
    ZipEntry empty = FileEntry("Rpl/empty.dat", "");
    // A "UT" block holds seconds since 1970 in UTC, and flag 1 says the modification time is
    // present. The time expected below is thus the same number, whatever the zone.
    empty.localExtra = UtBlock(1, {1500000000});
    auto reader = Open(BuildZip({FolderEntry("Rpl/"), empty, FolderEntry("a/b/c/")}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "Rpl/"));
    // Checked before the next extraction, to show that a folder item makes just its folder.
    EXPECT_EQ(std::vector<std::string>({"Rpl/"}), Tree(Host("")));
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 1, "Rpl/empty.dat"));
    struct stat st;
    ASSERT_EQ(0, stat(Host("Rpl/empty.dat").c_str(), &st));
    EXPECT_EQ(0, st.st_size);
    EXPECT_EQ(1500000000, st.st_mtime);
    // Neither a nor a/b has an entry of its own, so the missing parents have to be made on the
    // way.
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 2, "a/b/c/"));
    EXPECT_TRUE(TempWinePrefix::Exists(Host("a/b/c")));
}

TEST_F(ExtractTest, ExtractFolderForms) {
    auto reader = Open(BuildZip({FileEntry("Rpl/Codecs/cook.dll", "cook")}));
    ASSERT_TRUE(reader);
    struct Case {
        std::string given, stored;
    } cases[] = {
        {"C:\\out", "C:\\out\\"},
        {"C:\\out/", "C:\\out/"},
        {"C:\\out\\", "C:\\out\\"},
        {"C:\\" + std::string(255, 'f'), "C:\\" + std::string(255, 'f') + "\\"},
    };
    // One reader takes all the forms in turn, so each must fully replace the one before. The
    // longest comes last: 3 + 255 characters and the added separator make 259, or 260 with the
    // terminating null. One more "f" is over the limit tested next.
    for (const Case& c : cases) {
        EXPECT_EQ(ARCHIVE_OK, SetExtractFolder(reader.get(), c.given.c_str()));
        EXPECT_EQ(c.stored, reader->extractFolder);
    }
    // Too long to hold with its separator: refused, the previous folder kept.
    std::string tooLong = "C:\\" + std::string(256, 'f');
    EXPECT_EQ(ARCHIVE_ERR_ARGUMENT, SetExtractFolder(reader.get(), tooLong.c_str()));
    EXPECT_EQ(cases[3].stored, reader->extractFolder);

    // The extract folder and the item's folders are made when missing.
    ASSERT_EQ(ARCHIVE_OK, SetExtractFolder(reader.get(), kFolder));
    // Setting the folder only records it; the directory appears with the first extraction.
    EXPECT_FALSE(TempWinePrefix::Exists(Host("")));
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "Rpl/Codecs/cook.dll"));
    EXPECT_EQ("cook", ReadWhole(Host("Rpl/Codecs/cook.dll")));
    // An absolute target inside the folder is accepted, in any case and separator.
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "c:/users/public/RUREZ/x/y.dll"));
    EXPECT_EQ("cook", ReadWhole(Host("x/y.dll")));
    EXPECT_TRUE(ChangedOutside().empty());
}

TEST_F(ExtractTest, ReplacesFilesButNotReadOnlyOnes) {
    TempWinePrefix::MakeDirs(Host(""));
    TempWinePrefix::WriteFile(Host("a.dll"), "old a");
    TempWinePrefix::WriteFile(Host("b.dll"), "old b");
    // On Linux, renaming over a read-only file needs write permission on the folder alone, so the
    // file's mode by itself wouldn't protect it; the refusal has to come from the reader.
    chmod(Host("b.dll").c_str(), 0444);
    auto reader = Open(BuildZip({FileEntry("a.dll", "new a"), FileEntry("b.dll", "new b")}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "a.dll"));
    EXPECT_EQ("new a", ReadWhole(Host("a.dll")));
    EXPECT_EQ(ARCHIVE_ERR_CREATE, ExtractArchiveItem(reader.get(), 1, "b.dll"));
    EXPECT_EQ("old b", ReadWhole(Host("b.dll")));
    // The refused item leaves no temporary file either.
    EXPECT_EQ(std::vector<std::string>({"a.dll", "b.dll"}), Tree(Host("")));
}

TEST_F(ExtractTest, ReadOnlyItems) {
    ZipEntry good = FileEntry("ro.dll", "read only");
    // DOS attributes: 0x20 is archive and 0x01 read-only.
    good.external = 0x21;
    ZipEntry bad = FileEntry("bad.dll", "read only, damaged");
    bad.external = 0x21;
    bad.crc = 7;
    auto reader = Open(BuildZip({good, bad}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "ro.dll"));
    struct stat st;
    ASSERT_EQ(0, stat(Host("ro.dll").c_str(), &st));
    EXPECT_EQ(0, st.st_mode & 0222);
    EXPECT_EQ("read only", ReadWhole(Host("ro.dll")));
    // The file just extracted is now read-only itself, so extracting the same item again is
    // refused like any other read-only target.
    EXPECT_EQ(ARCHIVE_ERR_CREATE, ExtractArchiveItem(reader.get(), 0, "ro.dll"));
    // Its damage is found before any file is made, so no undeletable leftover remains.
    EXPECT_EQ(ARCHIVE_ERR_INFLATE, ExtractArchiveItem(reader.get(), 1, "bad.dll"));
    EXPECT_EQ(std::vector<std::string>({"ro.dll"}), Tree(Host("")));
}

TEST_F(ExtractTest, DamagedDataNeverReplacesAGoodFile) {
    std::string good(100000, 'g');
    // Every seventh byte varies, and 217 steps modulo 256 pass through all byte values, so the
    // deflated data stays long enough for the damage done at offsets 200 to 259.
    for (size_t i = 0; i < good.size(); i += 7) good[i] = static_cast<char>(i * 31);
    // change edits the entry before the archive is built, damageArchive the finished bytes. Either
    // may be null, so both are tested before the call.
    struct Case {
        const char* what;
        std::function<void(ZipEntry&)> change;
        std::function<void(std::string&)> damageArchive;
        int32_t expected;
    } cases[] = {
        {"wrong CRC", [](ZipEntry& e) { e.crc = 0x12345678; }, nullptr, ARCHIVE_ERR_INFLATE},
        {"wrong CRC, stored",
         [](ZipEntry& e) {
             // Stored data has no deflate structure that could fail, which leaves the CRC as the
             // check under test.
             e.method = 0;
             e.crc = 1;
         },
         nullptr, ARCHIVE_ERR_INFLATE},
        {"declared size too small", [&](ZipEntry& e) { e.declaredSize = 1000; }, nullptr,
         ARCHIVE_ERR_INFLATE},
        {"declared size too large", [&](ZipEntry& e) { e.declaredSize = 200000; }, nullptr,
         ARCHIVE_ERR_INFLATE},
        {"declared size near 2^31", [&](ZipEntry& e) { e.declaredSize = 0x7ffffff0u; }, nullptr,
         ARCHIVE_ERR_INFLATE},
        {"declared size near 2^32", [&](ZipEntry& e) { e.declaredSize = 0xfffffff0u; }, nullptr,
         ARCHIVE_ERR_CORRUPT},  // more than the record can hold
        {"stored, data shorter than declared",
         [&](ZipEntry& e) {
             e.method = 0;
             // One more than the 100000 bytes present.
             e.declaredSize = 100001;
         },
         nullptr, ARCHIVE_ERR_INFLATE},
        {"deflate stream damaged", nullptr,
         [](std::string& zip) {
             // The data starts after 30 header bytes and the 9 of "codec.dll", so these offsets
             // lie within the deflate stream and leave the headers intact.
             for (size_t i = 200; i < 260; ++i) zip[i] = static_cast<char>(0xff);
         },
         ARCHIVE_ERR_INFLATE},
    };
    for (const Case& c : cases) {
        // The good file is written afresh in each round, so one failing case can't spoil the next.
        TempWinePrefix::MakeDirs(Host(""));
        TempWinePrefix::WriteFile(Host("codec.dll"), "the good one");
        ZipEntry e = FileEntry("codec.dll", good);
        if (c.change) c.change(e);
        std::string zip = BuildZip({e});
        if (c.damageArchive) c.damageArchive(zip);
        auto reader = Open(zip);
        ASSERT_TRUE(reader) << c.what;
        EXPECT_EQ(c.expected, ExtractArchiveItem(reader.get(), 0, "codec.dll")) << c.what;
        EXPECT_EQ("the good one", ReadWhole(Host("codec.dll"))) << c.what;
        EXPECT_EQ(std::vector<std::string>({"codec.dll"}), Tree(Host(""))) << c.what;
    }
}

// A self-extractor made carelessly: bytes in front of the archive, its offsets left as they
// were. Every header is found through the correction for those bytes, the local extra field
// too: a "UT" block planted where an uncorrected offset points sets no time.
TEST_F(ExtractTest, ArchiveBehindAnUnadjustedPrefix) {
    const int32_t real = 1500000000, planted = 1000000000;
    const int64_t dosTimeAsUtc = 1592187630;  // 2020-06-15 10:20:30 at UTC+8
    ZipEntry timed = FileEntry("timed.dll", "timed content");
    timed.localExtra = UtBlock(1, {real});
    ZipEntry untimed = FileEntry("Rpl/untimed.dll", std::string(5000, 'u'));
    // The explicit length 4 is needed because the literal contains null bytes. Kind, size and five
    // data bytes make 9, as long as a "UT" block with one time, so the planted block fits the
    // declared extra length exactly.
    untimed.localExtra = std::string("\x0a\x00\x05\x00", 4) + "abcde";  // another kind
    std::string zip = BuildZip({timed, untimed});
    // Longer than the archive, so that every offset written in it, used without correction, lands
    // among these filler bytes. Within this test the name hides the fixture's prefix.
    std::string prefix(zip.size() + 64, 'p');
    // Visits each local header by its signature.
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4)) {
        size_t nameLength = uint8_t(zip[at + 26]) | uint8_t(zip[at + 27]) << 8;
        // The extra field follows the 30 fixed bytes and the name. For "timed.dll" at offset 0 the
        // false block goes to 39, exactly where the uncorrected offset leads; the real one is at
        // 39 plus the length of the filler.
        prefix.replace(at + 30 + nameLength, 9, UtBlock(1, {planted}));
    }
    auto reader = Open(prefix + zip);
    ASSERT_TRUE(reader);
    struct Expected {
        const char* name;
        std::string content;
        int64_t time;
    } expected[] = {{"timed.dll", timed.data, real},
                    {"Rpl/untimed.dll", untimed.data, dosTimeAsUtc}};
    for (int i = 0; i < 2; ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), i, &item));
        EXPECT_STREQ(expected[i].name, item.itemName);
        ASSERT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), i, item.itemName));
        EXPECT_EQ(expected[i].content, ReadWhole(Host(item.itemName))) << item.itemName;
        struct stat st;
        ASSERT_EQ(0, stat(Host(item.itemName).c_str(), &st));
        EXPECT_EQ(expected[i].time, st.st_mtime) << item.itemName;
    }
}

TEST_F(ExtractTest, TruncatedArchivesFailQuietly) {
    std::string data(50000, 'z');
    // Varied bytes keep the deflated data from shrinking to almost nothing, which would leave few
    // places to cut.
    for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<char>(i);
    std::string zip = BuildZip({FileEntry("a.dll", data), FileEntry("b.dll", data)});
    // Every cut either refuses to open or gives a code; none writes outside or crashes.
    for (size_t keep = 0; keep < zip.size(); keep += 97) {
        auto reader = Open(zip.substr(0, keep));
        if (!reader) continue;
        for (int i = 0; i < 2; ++i) {
            ArchiveItem item;
            if (GetArchiveItem(reader.get(), i, &item) == ARCHIVE_OK) {
                EXPECT_NE(ARCHIVE_OK, ExtractArchiveItem(reader.get(), i, item.itemName));
            }
        }
    }
    EXPECT_TRUE(ChangedOutside().empty());
}

TEST_F(ExtractTest, EncryptedEntries) {
    std::string data(40000, 'p');
    for (size_t i = 0; i < data.size(); i += 5) data[i] = static_cast<char>(i >> 3);
    ZipEntry deflated = FileEntry("deflated.dll", data);
    deflated.password = "";
    ZipEntry stored = FileEntry("stored.dll", data);
    stored.method = 0;
    stored.password = "";
    ZipEntry described = FileEntry("descriptor.dll", data);  // check byte from the time
    described.password = "";
    // Bit 3 announces a data descriptor: sizes and CRC follow the data. The encryption header's
    // check byte then comes from the modification time instead of the CRC, and a reader comparing
    // it with the CRC would reject a correct password.
    described.flags = 8;
    ZipEntry locked = FileEntry("locked.dll", data);
    locked.password = "secret";
    // Copied after the password was set, so this entry is encrypted too.
    ZipEntry wrongCrc = deflated;
    wrongCrc.name = "crc.dll";
    // Flipping the lowest bit leaves the CRC's top byte, the one used for the password check, as
    // it was. The password is therefore accepted and the error must appear only once the data has
    // been checked.
    wrongCrc.crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()) ^ 1;
    auto reader = Open(BuildZip({deflated, stored, described, locked, wrongCrc}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "deflated.dll"));
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 1, "stored.dll"));
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 2, "descriptor.dll"));
    for (const char* name : {"deflated.dll", "stored.dll", "descriptor.dll"})
        EXPECT_EQ(data, ReadWhole(Host(name))) << name;
    EXPECT_EQ(ARCHIVE_ERR_PASSWORD, ExtractArchiveItem(reader.get(), 3, "locked.dll"));
    EXPECT_EQ(ARCHIVE_ERR_INFLATE, ExtractArchiveItem(reader.get(), 4, "crc.dll"));
    // Neither failed entry leaves a file, whole or partial.
    EXPECT_EQ(std::vector<std::string>({"deflated.dll", "descriptor.dll", "stored.dll"}),
              Tree(Host("")));
}

// An archive encrypted by another implementation (checked with Info-ZIP's unzip -P ""):
// two entries under the empty password, one under "secret".
TEST_F(ExtractTest, EncryptedEntriesFromAnotherWriter) {
    auto reader = Open(ReadWhole(SONVIRA_ENCRYPTED_SEED));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "plain.dll"));
    EXPECT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 1, "stored.dll"));
    EXPECT_EQ(ARCHIVE_ERR_PASSWORD, ExtractArchiveItem(reader.get(), 2, "locked.dll"));
    std::string plain, stored;
    for (int i = 0; i < 300; ++i) plain += "abc";
    for (int i = 0; i < 10; ++i) stored += "xyz";
    EXPECT_EQ(plain, ReadWhole(Host("plain.dll")));
    EXPECT_EQ(stored, ReadWhole(Host("stored.dll")));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("locked.dll")));
}

// A killed run leaves its temporary file behind; the next one removes such files from the
// folders it writes files into, and nothing else: not a name that merely looks like one, not
// a folder, not a link nor what it leads to, not a folder it doesn't write.
TEST_F(ExtractTest, LeftoversOfAnInterruptedRunAreRemoved) {
    TempWinePrefix::MakeDirs(Host("Rpl/Codecs"));
    TempWinePrefix::MakeDirs(Host("other"));
    TempWinePrefix::MakeDirs(Host("~sv00000003.tmp"));
    TempWinePrefix::WriteFile(prefix.HostPath("outside/victim.dll"), "victim");
    for (const char* name :
         {"~sv00000000.tmp", "Rpl/Codecs/~sv0000abcd.tmp", "~SV00000001.TMP", "~sv123.tmp",
          "~sv0000000g.tmp", "~sv00000002.tmp.bak", "other/~sv00000006.tmp", "keep.dll"})
        TempWinePrefix::WriteFile(Host(name), "left");
    // The expected tree after both extractions, including the two new files, in the order Tree
    // sorts.
    std::vector<std::string> kept = {"Rpl/",
                                     "Rpl/Codecs/",
                                     "Rpl/Codecs/cook.dll",
                                     "a.dll",
                                     "keep.dll",
                                     "other/",
                                     "other/~sv00000006.tmp",
                                     "~SV00000001.TMP",
                                     "~sv00000002.tmp.bak",
                                     "~sv00000003.tmp/",
                                     "~sv00000004.tmp",
                                     "~sv00000005.tmp",
                                     "~sv0000000g.tmp",
                                     "~sv123.tmp"};
    if (TempWinePrefix::CanMakeLinks()) {
        ASSERT_EQ(0, symlink(prefix.HostPath("outside/victim.dll").c_str(),
                             Host("~sv00000004.tmp").c_str()));
        ASSERT_EQ(0, symlink(prefix.HostPath("outside").c_str(), Host("~sv00000005.tmp").c_str()));
#ifdef _WIN32
        // Wine lists a link to a file as a file, so it is swept: as the link, never its target.
        // The folder link stays, and this listing shows what it leads to.
        kept.erase(std::find(kept.begin(), kept.end(), "~sv00000004.tmp"));
        auto folderLink = std::find(kept.begin(), kept.end(), "~sv00000005.tmp");
        *folderLink = "~sv00000005.tmp/";
        // Directly after its folder is also its sorted place, as "5" comes before the "g" of the
        // next name.
        kept.insert(folderLink + 1, "~sv00000005.tmp/victim.dll");
#endif
    } else {
        kept.erase(std::find(kept.begin(), kept.end(), "~sv00000004.tmp"));
        kept.erase(std::find(kept.begin(), kept.end(), "~sv00000005.tmp"));
    }

    auto reader = Open(BuildZip({FileEntry("a.dll", "a"), FileEntry("Rpl/Codecs/cook.dll", "c")}));
    ASSERT_TRUE(reader);
    ASSERT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 0, "a.dll"));
    // Each extraction sweeps the folder it writes to: the first the top folder, this one
    // Rpl/Codecs. Nothing goes to other, so its leftover stays.
    ASSERT_EQ(ARCHIVE_OK, ExtractArchiveItem(reader.get(), 1, "Rpl/Codecs/cook.dll"));
    EXPECT_EQ(kept, Tree(Host("")));
    EXPECT_EQ("victim", ReadWhole(prefix.HostPath("outside/victim.dll")));
    EXPECT_EQ(std::vector<std::string>({"victim.dll"}), Tree(prefix.HostPath("outside")));
}

TEST_F(ExtractTest, NamesThatClimbOutAreRefused) {
    // Stored names, sanitised by GetArchiveItem, then used as their own targets.
    const char* stored[] = {"../x", "..\\x", "x/..",      "a/../../x", "Rpl/..",
                            "..",   "a\\..", "..\\x\\..", "C:../x"};
    std::vector<ZipEntry> entries;
    for (const char* name : stored) entries.push_back(FileEntry(name, "evil"));
    entries.push_back(FolderEntry("../escape/"));
    entries.push_back(FolderEntry("d/../../escape2/"));
    auto reader = Open(BuildZip(entries));
    ASSERT_TRUE(reader);
    for (size_t i = 0; i < entries.size(); ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), int32_t(i), &item));
        // The cleaned name is passed on as a caller would pass it, so extraction has to refuse
        // whatever parent steps the cleaning leaves in.
        EXPECT_EQ(ARCHIVE_ERR_CREATE, ExtractArchiveItem(reader.get(), int32_t(i), item.itemName))
            << entries[i].name << " -> " << item.itemName;
    }
    // Targets given directly: drive-relative, absolute elsewhere, with parent steps.
    for (const char* target :
         {"C:x", "C:\\outside\\x", "D:\\x", "\\outside\\x", "/outside/x",
          "C:\\Users\\Public\\rurez\\..\\x", "C:\\Users\\Public\\rurezz\\x", "", "dir/"}) {
        // Item 0 is a file, so an empty target or one ending in a slash gives it no file name.
        // "rurezz" begins with the folder's name but is a sibling: a comparison has to end at a
        // separator.
        EXPECT_EQ(ARCHIVE_ERR_CREATE, ExtractArchiveItem(reader.get(), 0, target)) << target;
    }
    EXPECT_TRUE(ChangedOutside().empty());
    // Where "rurez\..\x" would have landed.
    EXPECT_FALSE(TempWinePrefix::Exists(prefix.HostPath("users/Public/x")));
    // Refusal comes before any folder is made, so even the extract folder is missing.
    EXPECT_FALSE(TempWinePrefix::Exists(Host("")));
}

TEST_F(ExtractTest, LinksBelowTheFolderAreNotFollowed) {
    SKIP_WITHOUT_LINKS();
    TempWinePrefix::MakeDirs(Host(""));
    // The target exists: Wine lists no link that leads nowhere.
    TempWinePrefix::WriteFile(prefix.HostPath("outside/target.dll"), "target");
    // Taken again because target.dll was added after SetUp and would otherwise be reported as new.
    before = Tree(prefix.DriveC());
    // Followed, this link would put Codecs and cook.dll into the outside folder.
    ASSERT_EQ(0, symlink(prefix.HostPath("outside").c_str(), Host("Rpl").c_str()));
    ASSERT_EQ(0, symlink(prefix.HostPath("outside/target.dll").c_str(), Host("a.dll").c_str()));
    auto reader = Open(BuildZip({FileEntry("Rpl/Codecs/cook.dll", "evil"),
                                 FolderEntry("Rpl/Codecs/"), FileEntry("a.dll", "new")}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(ARCHIVE_ERR_CREATE, ExtractArchiveItem(reader.get(), 0, "Rpl/Codecs/cook.dll"));
    // The code isn't examined here, only the effect: the listing below would show a Codecs folder
    // if the link had been followed.
    ExtractArchiveItem(reader.get(), 1, "Rpl/Codecs/");
    // A link in the last place is replaced by the file, never written through.
    ExtractArchiveItem(reader.get(), 2, "a.dll");
    EXPECT_EQ(std::vector<std::string>({"target.dll"}), Tree(prefix.HostPath("outside")));
    // The listing alone wouldn't reveal an overwritten target, so its content is read as well.
    EXPECT_EQ("target", ReadWhole(prefix.HostPath("outside/target.dll")));
    EXPECT_TRUE(ChangedOutside().empty());
}

TEST_F(ExtractTest, OverlongPathsAreRefused) {
    // The name has 247 characters, 248 with its null; with the folder's 22 that passes the 260 of
    // MAX_PATH. Each part of 120 is fine alone, so it is the total that is refused, on Linux too,
    // where such a path would be legal.
    std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/f.dll";  // 22 + 248
    auto reader = Open(BuildZip({FileEntry(deep, "x"), FolderEntry(deep.substr(0, 242) + "/")}));
    ASSERT_TRUE(reader);
    ArchiveItem item;
    // The name still fits the item record; only joining it to the folder makes it too long.
    ASSERT_EQ(ARCHIVE_OK, GetArchiveItem(reader.get(), 0, &item));
    EXPECT_EQ(ARCHIVE_ERR_CREATE, ExtractArchiveItem(reader.get(), 0, item.itemName));
    EXPECT_FALSE(TempWinePrefix::Exists(Host(deep)));
    EXPECT_TRUE(ChangedOutside().empty());
}

}  // namespace
