// The user's local application data folder as the prefix's own registry names it: the
// layouts wineboot and Proton make, a user folder named otherwise than the login, older and
// localised folder names, and registry values that must not be followed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "shlobj.h"
#include "temp_wine_prefix.h"

namespace {

// A user.reg and system.reg as Wine writes them, for the user folder `profile` (below
// C:\users) and the local application data value of each key (empty: no value).
struct Registry {
    // The defaults let a table row give just its leading values: {"steamuser"} stands for a
    // profile with the expandable path, the matching Shell Folders path and a system.reg.
    Registry(std::string profile, std::string userShellFolders = kExpandable,
             std::string shellFolders = "", bool withSystemReg = true)
        : profile(profile),
          userShellFolders(userShellFolders),
          shellFolders(shellFolders),
          withSystemReg(withSystemReg) {}
    // Escaped twice, once for C++ and once for the registry file: the file holds
    // %USERPROFILE%\\AppData\\Local, which a reader unescapes to single backslashes. Every value
    // handed to Registry has to come in that form, since WriteRegistry splices it in unchanged.
    static constexpr const char* kExpandable = "%USERPROFILE%\\\\AppData\\\\Local";
    std::string profile;
    std::string userShellFolders;
    std::string shellFolders;  // "" for the profile's AppData\Local, "-" for none
    bool withSystemReg;
};

// Both Shell Folders headers are written even when their "Local AppData" value is left out, so a
// case can test a key that exists without the value.
void WriteRegistry(const TempWinePrefix& prefix, const Registry& reg) {
    const std::string shell = reg.shellFolders.empty()
                                  ? "C:\\\\users\\\\" + reg.profile + "\\\\AppData\\\\Local"
                                  : reg.shellFolders;
    TempWinePrefix::WriteFile(
        prefix.Root() + "/user.reg",
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] "
        "1799009636\n#time=1dd9bc48c62a356\n"
        "\"AppData\"=\"C:\\\\users\\\\" +
            reg.profile + "\\\\AppData\\\\Roaming\"\n" +
            (shell == "-" ? "" : "\"Local AppData\"=\"" + shell + "\"\n") +
            "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell "
            "Folders] 1799009636\n#time=1dd9bc48c629ce4\n" +
            (reg.userShellFolders.empty()
                 ? ""
                 : "\"Local AppData\"=str(2):\"" + reg.userShellFolders + "\"\n"));
    // Without system.reg no ProfileImagePath names the user's folder, which leaves the values in
    // user.reg.
    if (!reg.withSystemReg) return;
    // The ProfileList subkey ends in the same S-1-5-21-0-0-0-1000 as the header of user.reg. Keep
    // the two alike, as that is what links the user's registry to this ProfileImagePath.
    TempWinePrefix::WriteFile(
        prefix.Root() + "/system.reg",
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
        "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\ProfileList] 1799009637\n"
        "\"ProfilesDirectory\"=str(2):\"C:\\\\users\"\n"
        "\"Public\"=str(2):\"C:\\\\users\\\\Public\"\n\n"
        "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\ProfileList\\\\"
        "S-1-5-21-0-0-0-1000] 1799009637\n\"Flags\"=dword:00000000\n"
        "\"ProfileImagePath\"=\"C:\\\\users\\\\" +
            reg.profile + "\"\n");
}

// The folder SHGetSpecialFolderLocation answers, or "" when it fails.
std::string LocalAppData() {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list)) || !list)
        return std::string();
    char path[MAX_PATH] = {};
    // The outcome is kept so that the list is freed whether or not it resolves to a path.
    const BOOL resolved = SHGetPathFromIDListA(list, path);
    CoTaskMemFree(list);
    return resolved ? path : "";
}

// Taken from the running account, so the expected paths hold for whoever runs the tests.
const std::string kLogin = TempWinePrefix::LoginName();

TEST(ShellFoldersTest, LocalAppDataIsTheFolderThePrefixNamesForItsUser) {
    struct Case {
        const char* layout;
        Registry registry;
        // Empty when the case makes no folder of its own. The "Proton" and "isn't there" rows
        // share one registry and differ only here, so the folder on disk decides between
        // steamuser's path and the login's.
        std::string folderMade;  // below drive_c
        std::string expected;
    } cases[] = {
        {"wineboot, for the login", {kLogin}, "", "C:\\users\\" + kLogin + "\\AppData\\Local"},
        {"Proton",
         {"steamuser"},
         "users/steamuser/AppData/Local",
         "C:\\users\\steamuser\\AppData\\Local"},
        {"a user folder renamed since, named by the profile list only",
         {"ann", "%USERPROFILE%\\\\AppData\\\\Local", "-"},
         "users/ann/AppData/Local",
         "C:\\users\\ann\\AppData\\Local"},
        {"no system.reg: the shell folder's own path",
         {"ann", "", "", false},
         "users/ann/AppData/Local",
         "C:\\users\\ann\\AppData\\Local"},
        {"an older, localised layout",
         {"J\\xfcrgen", "", "C:\\\\users\\\\J\\xfcrgen\\\\Lokale Einstellungen\\\\Anwendungsdaten"},
         "users/J\u00fcrgen/Lokale Einstellungen/Anwendungsdaten",
         // in code page 936, as the program's narrow paths are
         "C:\\users\\J\xa8\xb9rgen\\Lokale Einstellungen\\Anwendungsdaten"},
        {"a variable nobody defines: the shell folder next",
         {"ann", "%NOPE%\\\\Local", "C:\\\\users\\\\ann\\\\Local"},
         "users/ann/Local",
         "C:\\users\\ann\\Local"},
        {"a folder on another drive is passed over",
         {"ann", "", "Z:\\\\tmp"},
         "users/ann/AppData/Local",
         "C:\\users\\ann\\AppData\\Local"},
        {"a folder that isn't there: the login's",
         {"steamuser"},
         "",
         "C:\\users\\" + kLogin + "\\AppData\\Local"},
        {"a name code page 936 can't hold: the login's",
         {"\\x1200", "", "C:\\\\users\\\\\\x1200\\\\AppData\\\\Local"},
         "users/\u1200/AppData/Local",
         "C:\\users\\" + kLogin + "\\AppData\\Local"},
    };
    // Each case gets its own prefix, so a folder made for one can't satisfy the next.
    for (const Case& c : cases) {
        TempWinePrefix prefix;
        WriteRegistry(prefix, c.registry);
        if (!c.folderMade.empty()) TempWinePrefix::MakeDirs(prefix.HostPath(c.folderMade));
        EXPECT_EQ(LocalAppData(), c.expected) << c.layout;
    }
}

TEST(ShellFoldersTest, WithoutAnyFolderItFails) {
    TempWinePrefix prefix;
    WriteRegistry(prefix, {"steamuser"});
    // Replaces the user.reg just written. system.reg still names steamuser, but no folder is made
    // for that user here.
    TempWinePrefix::WriteFile(prefix.Root() + "/user.reg", "garbage\n\xff");
    // Takes away the login's folder, the fallback in the cases above. rmdir removes only an empty
    // directory, so the assertion also requires that nothing was put in it.
    ASSERT_EQ(rmdir(prefix.HostPath("users/" + kLogin + "/AppData/Local").c_str()), 0);
    // Starts as a non-null dummy, so the last check proves that the failing call itself sets the
    // pointer to null.
    LPITEMIDLIST list = reinterpret_cast<LPITEMIDLIST>(1);
    // The literal has its top bit set and HRESULT is signed, hence the cast before comparing.
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list),
              static_cast<HRESULT>(0x80070002));
    EXPECT_EQ(list, nullptr);
}

}  // namespace
