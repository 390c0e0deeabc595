// Restore and the folder listing it works from, on a decoder folder in a temporary prefix.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Detection.h"
#include "FolderTree.h"
#include "Helper.h"
#include "engine_fixture.h"
#include "fixture_calls.h"

namespace {

struct Call {
    int current;
    int total;
    std::string name;
    bool operator==(const Call& other) const {
        return current == other.current && total == other.total && name == other.name;
    }
};

void PrintTo(const Call& call, std::ostream* out) {
    *out << "(" << call.current << ", " << call.total << ", \"" << call.name << "\")";
}

// Calls numbered 1..n of total n, named as given.
std::vector<Call> Numbered(const std::vector<std::string>& names) {
    std::vector<Call> calls;
    for (size_t i = 0; i < names.size(); ++i) {
        calls.push_back(Call{static_cast<int>(i + 1), static_cast<int>(names.size()), names[i]});
    }
    return calls;
}

class RestoreTest : public ::testing::Test {
public:
    RestoreTest() { prefix_.emplace(); }
    // Starts over on a new prefix, for the cases of a table.
    void FreshPrefix() { prefix_.emplace(); }

    std::string Host(const std::string& below = "") const {
        return prefix_->HostPath(std::string(kDecoderHostFolder) +
                                 (below.empty() ? "" : "/" + below));
    }
    std::string Outside(const std::string& below = "") const {
        return prefix_->HostPath("outside" + (below.empty() ? "" : "/" + below));
    }

    // Runs a restore of the decoder folder on this thread; `during` sees every call as it is
    // made, before the next item is handled.
    std::vector<Call> Restore(std::function<void(const Call&)> during = nullptr) {
        std::vector<Call> calls;
        CHelper engine;
        engine.Restore(kDecoderFolder, [&](int current, int total, std::string name) {
            calls.push_back(Call{current, total, name});
            if (during) during(calls.back());
        });
        return calls;
    }

    std::optional<TempWinePrefix> prefix_;  // emplace removes the old prefix first
};

// The calls for the installed layout, deepest first. The platform lists names in
// case-insensitive order (pncrt.dll, RevavirOdavIV.dll, Rpl), so pncrt.dll, listed first, is
// the last to go.
const std::vector<Call> kInstalledLayoutCalls = Numbered({
    ".\\Rpl\\Codecs\\sipr.dll",
    ".\\Rpl\\Codecs\\ralf.dll",
    ".\\Rpl\\Codecs\\raac.dll",
    ".\\Rpl\\Codecs\\drvc.dll",
    ".\\Rpl\\Codecs\\drv2.dll",
    ".\\Rpl\\Codecs\\dnet3260.dll",
    ".\\Rpl\\Codecs\\cook.dll",
    ".\\Rpl\\Codecs\\atrc.dll",
    ".\\Rpl\\Codecs\\28_83260.dll",
    ".\\Rpl\\Codecs\\14_43260.dll",
    ".\\Rpl\\Codecs",
    ".\\Rpl",
    ".\\RevavirOdavIV.dll",
    ".\\pncrt.dll",
});

TEST_F(RestoreTest, InstalledLayoutGoesDeepestFirstAndLeavesTheEmptyFolder) {
    InstallDecoders(Host());

    EXPECT_EQ(Restore(), kInstalledLayoutCalls);

    EXPECT_TRUE(TempWinePrefix::Exists(Host()));
    EXPECT_TRUE(Snapshot(Host()).empty());
    DetectionResult after = DetectInstallation(kDecoderFolder);
    EXPECT_TRUE(after.found);
    EXPECT_FALSE(after.complete);
}

TEST_F(RestoreTest, ReadOnlyCodecStaysWithItsFoldersAndEveryCallIsMade) {
    InstallDecoders(Host());
    ASSERT_EQ(chmod(Host("Rpl/Codecs/cook.dll").c_str(), 0444), 0);

    EXPECT_EQ(Restore(), kInstalledLayoutCalls);

    std::map<std::string, std::string> left = Snapshot(Host());
    std::map<std::string, std::string> expected = {
        {"/Rpl", "<dir>"},
        {"/Rpl/Codecs", "<dir>"},
        {"/Rpl/Codecs/cook.dll", "decoder Rpl/Codecs/cook.dll"}};
    EXPECT_EQ(left, expected);
}

TEST_F(RestoreTest, FoldersWithNothingToRemoveMakeNoCall) {
    struct Case {
        const char* what;
        std::function<void(RestoreTest&)> setUp;
    };
    const Case cases[] = {
        {"missing", [](RestoreTest&) {}},
        {"empty", [](RestoreTest& t) { TempWinePrefix::MakeDirs(t.Host()); }},
        {"a file", [](RestoreTest& t) { TempWinePrefix::WriteFile(t.Host(), "not a folder"); }},
        {"only dot-folders",
         [](RestoreTest& t) {
             TempWinePrefix::MakeDirs(t.Host(".git/objects"));
             TempWinePrefix::WriteFile(t.Host(".git/objects/1"), "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshPrefix();
        c.setUp(*this);
        const std::map<std::string, std::string> before = Snapshot(prefix_->Root());
        EXPECT_TRUE(Restore().empty());
        EXPECT_EQ(Snapshot(prefix_->Root()), before);
        EXPECT_TRUE(ListFolderTree(kDecoderFolder).empty());
    }
    // An empty folder string names no folder: without a drive, its pattern would list the
    // root of the current one. (Only listed here: a restore of it must never be tried.)
    EXPECT_TRUE(ListFolderTree("").empty());
}

TEST_F(RestoreTest, DotFoldersSurviveUncountedAndDotFilesGo) {
    TempWinePrefix::MakeDirs(Host(".svn"));
    TempWinePrefix::WriteFile(Host(".svn/entries"), "kept");
    TempWinePrefix::MakeDirs(Host("Rpl/.cache"));
    TempWinePrefix::WriteFile(Host("Rpl/.cache/x"), "kept too");
    TempWinePrefix::WriteFile(Host(".hidden"), "goes");
    TempWinePrefix::WriteFile(Host("Rpl/.x"), "goes");

    // Rpl still holds its dot-folder, so it stays, but its call is made.
    EXPECT_EQ(Restore(), Numbered({".\\Rpl\\.x", ".\\Rpl", ".\\.hidden"}));

    std::map<std::string, std::string> expected = {{"/.svn", "<dir>"},
                                                   {"/.svn/entries", "kept"},
                                                   {"/Rpl", "<dir>"},
                                                   {"/Rpl/.cache", "<dir>"},
                                                   {"/Rpl/.cache/x", "kept too"}};
    EXPECT_EQ(Snapshot(Host()), expected);
}

TEST_F(RestoreTest, LinksAreListedAndRemovedWithoutTouchingTheirTargets) {
    SKIP_WITHOUT_LINKS();
    TempWinePrefix::MakeDirs(Outside("deep"));
    TempWinePrefix::WriteFile(Outside("secret.txt"), "outside");
    TempWinePrefix::WriteFile(Outside("deep/more.txt"), "outside too");
    const auto outsideBefore = Snapshot(Outside());
    TempWinePrefix::MakeDirs(Host("Rpl"));
    ASSERT_EQ(symlink(Outside().c_str(), Host("Rpl/outlink").c_str()), 0);
    ASSERT_EQ(symlink(Outside("secret.txt").c_str(), Host("filelink").c_str()), 0);

    const std::string folder = kDecoderFolder;
    std::vector<FolderEntry> listing = ListFolderTree(folder);
    ASSERT_EQ(listing.size(), 3u);
    EXPECT_EQ(listing[0].path, folder + "\\filelink");
    EXPECT_EQ(listing[0].kind, 0);
    EXPECT_EQ(listing[1].path, folder + "\\Rpl");
    EXPECT_EQ(listing[1].kind, 16);
    EXPECT_EQ(listing[2].path, folder + "\\Rpl\\outlink");
    EXPECT_EQ(listing[2].kind, 16);

    EXPECT_EQ(Restore(), Numbered({".\\Rpl\\outlink", ".\\Rpl", ".\\filelink"}));

#ifdef _WIN32
    // Under Wine every call that removes a folder link removes its target instead: the link
    // stays, and so does the folder that holds it.
    const std::map<std::string, std::string> left = {{"/Rpl", "<dir>"}, {"/Rpl/outlink", "-> "}};
    EXPECT_EQ(Snapshot(Host()), left);
#else
    EXPECT_TRUE(Snapshot(Host()).empty());
#endif
    EXPECT_EQ(Snapshot(Outside()), outsideBefore);
}

// A listed folder swapped for a link to an outside folder while the run goes on: the
// deletions meant for the listed content must not land in the outside folder.
TEST_F(RestoreTest, FolderSwappedForALinkDuringTheRunKeepsTheOutsideIntact) {
    SKIP_WITHOUT_LINKS();
    for (const std::string swapped : {"Rpl/Codecs", "Rpl"}) {
        SCOPED_TRACE(swapped);
        FreshPrefix();
        InstallDecoders(Host());
        // The outside folder holds the same names the swapped folder held.
        std::map<std::string, std::string> listed = Snapshot(Host(swapped));
        TempWinePrefix::MakeDirs(Outside());
        for (const auto& [path, content] : listed) {
            if (content == "<dir>") {
                TempWinePrefix::MakeDirs(Outside() + path);
            } else {
                TempWinePrefix::WriteFile(Outside() + path, "outside " + path);
            }
        }
        const auto outsideBefore = Snapshot(Outside());

        const std::string moved = prefix_->HostPath("moved");
        std::vector<Call> calls = Restore([&](const Call& call) {
            if (call.current != 1) return;
            ASSERT_EQ(rename(Host(swapped).c_str(), moved.c_str()), 0);
            ASSERT_EQ(symlink(Outside().c_str(), Host(swapped).c_str()), 0);
        });

        EXPECT_EQ(calls, kInstalledLayoutCalls);
        EXPECT_EQ(Snapshot(Outside()), outsideBefore);
        // The link itself went (under Wine it stays: see above); the folder moved away is
        // outside as well and keeps its files.
#ifndef _WIN32
        struct stat st;
        EXPECT_NE(lstat(Host(swapped).c_str(), &st), 0);
#endif
        EXPECT_EQ(Snapshot(moved).size(), listed.size() - 1);  // only sipr.dll went, first
    }
}

TEST_F(RestoreTest, ItemsBeyondThePathLimitAreLeftAloneButStillCalled) {
    // "C:\Users\Public\rurez" is 21 characters; below a 200-character folder, a name of 50
    // makes a path of 273, beyond the 259 a path buffer holds.
    const std::string longFolder(200, 'd');
    const std::string longName(50, 'f');
    const std::string longSubfolder(50, 'e');
    TempWinePrefix::MakeDirs(Host(longFolder + "/" + longSubfolder));
    TempWinePrefix::WriteFile(Host(longFolder + "/" + longSubfolder + "/x"), "not listed");
    TempWinePrefix::WriteFile(Host(longFolder + "/" + longName), "too deep");
    TempWinePrefix::WriteFile(Host(longFolder + "/s"), "goes");

    // The subfolder beyond the limit counts, but nothing inside it is listed.
    EXPECT_EQ(Restore(), Numbered({".\\" + longFolder + "\\s", "", "", ".\\" + longFolder}));

    std::map<std::string, std::string> expected = {
        {"/" + longFolder, "<dir>"},
        {"/" + longFolder + "/" + longSubfolder, "<dir>"},
        {"/" + longFolder + "/" + longSubfolder + "/x", "not listed"},
        {"/" + longFolder + "/" + longName, "too deep"}};
    EXPECT_EQ(Snapshot(Host()), expected);
}

// Names no Windows file can have, planted by a Linux program or another unpacker. The ones
// holding "\" and ".." would, joined into a Windows path, name things outside the folder;
// the canaries stand there. Every planted entry goes, and nothing outside does.
TEST_F(RestoreTest, HostileNamesGoAndNothingOutsideTheFolderIsTouched) {
#ifdef _WIN32
    GTEST_SKIP() << "such names can only be made from the Linux side, not by a Windows program";
#endif
    const std::string login = TempWinePrefix::LoginName();
    const std::string programFiles = prefix_->HostPath("Program Files/App");
    const std::string saveFolder = prefix_->HostPath("users/" + login + "/AppData/Roaming/Game");
    TempWinePrefix::MakeDirs(programFiles + "/bin");
    TempWinePrefix::WriteFile(programFiles + "/app.exe", "canary exe");
    TempWinePrefix::WriteFile(programFiles + "/bin/lib.dll", "canary dll");
    TempWinePrefix::MakeDirs(saveFolder);
    TempWinePrefix::WriteFile(saveFolder + "/save.dat", "canary save");
    TempWinePrefix::WriteFile(prefix_->HostPath("users/Public/keep.txt"), "canary beside");
    TempWinePrefix::MakeDirs(Host());
    const auto before = Snapshot(prefix_->Root());

    InstallDecoders(Host());
    // A folder and files whose names climb out of the folder once read as Windows paths.
    const std::string climbing = "a\\..\\..\\..\\..\\Program Files\\App";
    TempWinePrefix::MakeDirs(Host(climbing));
    TempWinePrefix::WriteFile(Host(climbing + "/app.exe"), "planted");
    TempWinePrefix::MakeDirs(Host(climbing + "/bin"));
    TempWinePrefix::WriteFile(Host(climbing + "/bin/lib.dll"), "planted");
    TempWinePrefix::WriteFile(Host("..\\..\\" + login + "\\AppData\\Roaming\\Game\\save.dat"),
                              "planted");
    TempWinePrefix::WriteFile(Host("Rpl/..\\keep.txt"), "planted");
    TempWinePrefix::WriteFile(Host("..\\keep.txt"), "planted");
    // Names with no code page 936 form, Windows' forbidden characters, trailing dots and
    // spaces, next to the valid names they would otherwise be taken for.
    TempWinePrefix::WriteFile(Host("Rpl/Codecs/cook.dll."), "trailing dot");
    TempWinePrefix::WriteFile(Host("Rpl/Codecs/cook.dll "), "trailing space");
    TempWinePrefix::WriteFile(Host("a\xF0\x9F\x98\x80"
                                   "b.txt"),
                              "emoji");
    TempWinePrefix::WriteFile(Host("\xED\x95\x9C\xEA\xB8\x80.txt"), "hangul");
    TempWinePrefix::WriteFile(Host("bad\xFF.txt"), "not UTF-8");
    TempWinePrefix::WriteFile(Host("a?b.txt"), "question mark");
    TempWinePrefix::WriteFile(Host("a:b*c|d\"e<f>"), "forbidden characters");
    TempWinePrefix::WriteFile(Host("tab\there"), "control character");
    TempWinePrefix::MakeDirs(Host("dir.\xF0\x9F\x98\x80./x."));
    TempWinePrefix::WriteFile(Host("dir.\xF0\x9F\x98\x80./x./y"), "deep inside");
    TempWinePrefix::MakeDirs(Host(".kept/a\\..\\..\\..\\x"));
    TempWinePrefix::WriteFile(Host(".kept/a\\..\\..\\..\\x/inside"), "in a dot-folder");

    const std::vector<Call> calls = Restore();

    EXPECT_EQ(Snapshot(Host()), (std::map<std::string, std::string>{
                                    {"/.kept", "<dir>"},
                                    {"/.kept/a\\..\\..\\..\\x", "<dir>"},
                                    {"/.kept/a\\..\\..\\..\\x/inside", "in a dot-folder"}}));
    // Outside the folder, all is as it was.
    std::map<std::string, std::string> after = Snapshot(prefix_->Root());
    const std::string below = "/drive_c/" + std::string(kDecoderHostFolder) + "/";
    for (auto it = after.begin(); it != after.end();)
        it = it->first.rfind(below, 0) == 0 ? after.erase(it) : std::next(it);
    EXPECT_EQ(after, before);
    // Every call names an item below the folder.
    for (const Call& call : calls) EXPECT_EQ(call.name.rfind(".\\", 0), 0u) << call.name;
}

}  // namespace
