// What the readers take out of other programs' files, and what they make of damaged ones.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ConfigValues.h"
#include "RegistryText.h"
#include "SteamLibraries.h"

namespace {

using prefixes::RegistryText;

// Single backslashes, the form in which callers name a key. The registry text below doubles them,
// so a match shows that key headers are unescaped.
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// As Wine 8 writes user.reg: escaped names, "\x" for what isn't ASCII, a REG_EXPAND_SZ,
// a binary value continued over lines, and keys the reader isn't asked for.
const char kUserReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Control Panel\\\\Desktop] 1799009636\n"
    "\"Local AppData\"=\"C:\\\\elsewhere\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1799009636\n"
    "#time=1dd9bc48c62a356\n"
    "\"Blob\"=hex:01,02,03,\\\n"
    "  \"Local AppData\"=\"C:\\\\wrong\"\n"
    "\"Local AppData\"=\"C:\\\\users\\\\J\\xfcrgen\\\\\\x4e2d\\x6587 \\\"q\\\"\"\n"
    "\"Personal\"=str(2):\"%USERPROFILE%\\\\Documents\"\n"
    "\"Number\"=dword:00000001\n"
    "\"Emoji\"=\"\\xd83d\\xde00\\x41\"\n"
    "@=\"default\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders\\\\Sub] 1\n"
    "\"A\"=\"1\"\n";

// The lookups pair with the entries of kUserReg, so a change to that text usually needs one here
// too.
TEST(RegistryTextTest, ReadsStringsOfTheKeysAskedFor) {
    const RegistryText reg = RegistryText::Parse(kUserReg, {kShellFolders});
    EXPECT_EQ(reg.RelativeTo(), "REGISTRY\\User\\S-1-5-21-0-0-0-1000");
    // Case doesn't matter in key or value names.
    EXPECT_EQ(reg.String("software\\microsoft\\windows\\currentversion\\explorer\\shell folders",
                         "local appdata"),
              "C:\\users\\J\u00fcrgen\\\u4e2d\u6587 \"q\"");
    // A str(2) value comes back with its variable unexpanded; expanding it is left to the caller.
    EXPECT_EQ(reg.String(kShellFolders, "Personal"), "%USERPROFILE%\\Documents");
    // The escapes \xd83d\xde00 are a UTF-16 surrogate pair and must join into the one character
    // U+1F600; \x41 then adds "A".
    EXPECT_EQ(reg.String(kShellFolders, "Emoji"), "\U0001F600A");
    // An empty value name asks for the key's default, written as @= in the file.
    EXPECT_EQ(reg.String(kShellFolders, ""), "default");
    EXPECT_FALSE(reg.String(kShellFolders, "Number"));  // not a string
    // The hex data ends in a backslash, so the next line belongs to it although it looks like a
    // "Local AppData" value. Reading that line as a value could give C:\wrong in the lookup above.
    EXPECT_FALSE(reg.String(kShellFolders, "Blob"));
    EXPECT_FALSE(reg.String("Control Panel\\Desktop", "Local AppData"));  // not asked for
    // Asking for a key also keeps the keys below it: only the parent was passed to Parse.
    EXPECT_EQ(reg.String(std::string(kShellFolders) + "\\Sub", "A"), "1");
    // Subkeys are named relative to the key asked about, not by their full path.
    EXPECT_EQ(reg.SubkeysOf(kShellFolders), std::vector<std::string>{"Sub"});
}

// An entry that is cut off must give no value rather than a shortened path, while a stray line
// such as "garbage" mustn't cost the entries after it. In the last row \0 and \101 are octal
// escapes for NUL and "A", and \x without digits is a plain "x". The expected string carries its
// length, 7, because the NUL would otherwise end it at "C:\x".
TEST(RegistryTextTest, DamagedTextGivesWhatIsWhole) {
    struct Case {
        const char* text;
        // nullopt means that no value was found, which is distinct from an empty string.
        std::optional<std::string> expected;  // Local AppData of the Shell Folders key
    } cases[] = {
        {"", std::nullopt},
        {"REGEDIT4\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell "
         "Folders]\n\"Local AppData\"=\"C:\\\\x\"\n",
         std::nullopt},  // no Wine registry file
        {"WINE REGISTRY Version 2\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer"
         "\\\\Shell Folders] 1\n\"Local AppData\"=\"C:\\\\unterminated\n",
         std::nullopt},
        {"WINE REGISTRY Version 2\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer"
         "\\\\Shell Folders\n\"Local AppData\"=\"C:\\\\x\"\n",
         std::nullopt},  // a key line without its end
        {"WINE REGISTRY Version 2\r\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\"
         "Explorer\\\\Shell Folders] 1\r\n\"Local AppData\"=\"C:\\\\crlf\"\r\n",
         "C:\\crlf"},
        {"WINE REGISTRY Version 2\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer"
         "\\\\Shell Folders] 1\ngarbage\n\"Local AppData\"=\"C:\\\\x\\0\\101\\x\"",
         std::string("C:\\x\0Ax", 7)},
    };
    for (const Case& c : cases) {
        const auto value =
            RegistryText::Parse(c.text, {kShellFolders}).String(kShellFolders, "Local AppData");
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

// Only a path directly inside a numbered entry counts, or the text of a numbered key in the older
// form. So "TimeNextStatsReport" adds nothing, nor does "/deep", which sits in blocks nested
// within entry "1", while "/ok" before it is kept. Unclosed strings and long runs of braces must
// end in an empty list.
TEST(SteamLibrariesTest, ListsEachLibraryFolder) {
    struct Case {
        const char* text;
        // Compared as a whole vector, so the order of the file matters too.
        std::vector<std::string> expected;
    } cases[] = {
        // Today's form, with the apps of each library.
        {"\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/me/.local/share/Steam\"\n"
         "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
         "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam \\\"Library\\\"\"\n\t}\n}\n",
         {"/home/me/.local/share/Steam", "/mnt/games/Steam \"Library\""}},
        // The older form: numbered keys hold the paths.
        {"\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n\t\"1\"\t\t\"/mnt/old\"\n}\n",
         {"/mnt/old"}},
        // Comments, and a path key outside an entry that counts for nothing.
        {"// written by Steam\n\"libraryfolders\" { \"path\" \"/nope\" \"2\" { \"path\" \"/x\" } }",
         {"/x"}},
        {"", {}},
        {"\"libraryfolders\" { \"0\" { \"path\" \"/cut", {}},
        {"{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{", {}},
        {"\"libraryfolders\" { \"0\" { \"path\" \"/ok\" } \"1\" { \"a\" { \"b\" { \"c\" { \"d\" "
         "{ \"e\" { \"f\" { \"g\" { \"h\" { \"i\" { \"j\" { \"k\" { \"l\" { \"m\" { \"n\" { \"o\" "
         "{ \"p\" { \"path\" \"/deep\" } } } } } } } } } } } } } } } } } } }",
         {"/ok"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefixes::SteamLibraryFolders(c.text), c.expected) << c.text;
}

TEST(ConfigValuesTest, TakesOneValueOfASection) {
    // Both sections have a "prefix", so a search that ignored the section would give the wrong one
    // for "system".
    const std::string lutris =
        "game:\n"
        "  exe: /home/me/Games/player/drive_c/player.exe\n"
        "  prefix: '/home/me/Games/it''s' # the prefix\n"
        "system:\n"
        "  prefix: /not/this\n";
    // In single quotes a doubled '' stands for one quote, and the comment after the closing quote
    // is dropped.
    EXPECT_EQ(prefixes::YamlValue(lutris, "game", "prefix"), "/home/me/Games/it's");
    EXPECT_EQ(prefixes::YamlValue(lutris, "system", "prefix"), "/not/this");
    EXPECT_EQ(prefixes::YamlValue(lutris, "wine", "prefix"), "");
    // Double quotes use backslash escapes instead. The "~" stays as it is, since
    // AbsoluteConfigPath is what resolves it.
    EXPECT_EQ(prefixes::YamlValue("game:\n  prefix: \"~/Games/a \\\"b\\\"\"\n", "game", "prefix"),
              "~/Games/a \"b\"");
    // Unquoted, the value also loses the spaces before the comment.
    EXPECT_EQ(prefixes::YamlValue("game:\n  prefix: ~/Games/x  # note\n", "game", "prefix"),
              "~/Games/x");
    // A block scalar isn't read: the answer is empty, not "|" or the line below.
    EXPECT_EQ(prefixes::YamlValue("game:\n  prefix: |\n    /multi\n", "game", "prefix"), "");
    // The whole key has to match, not just its beginning.
    EXPECT_EQ(prefixes::YamlValue("game:\n  prefixes: /a\n", "game", "prefix"), "");
    // An empty section name means the top level, so the indented key under "x" isn't the one
    // meant.
    EXPECT_EQ(prefixes::YamlValue("custom_bottles_path: /data/bottles\nx:\n  custom_bottles_path: "
                                  "/no\n",
                                  "", "custom_bottles_path"),
              "/data/bottles");

    // "~" becomes the given home folder and the trailing slash goes.
    EXPECT_EQ(prefixes::AbsoluteConfigPath("~/Games/x/", "/home/me"), "/home/me/Games/x");
    // A relative path has no known base, so it gives "" instead of being joined to the home
    // folder.
    EXPECT_EQ(prefixes::AbsoluteConfigPath("Games/x", "/home/me"), "");
    // "~other" means another user's home, so it mustn't be resolved against /home/me.
    EXPECT_EQ(prefixes::AbsoluteConfigPath("~other/x", "/home/me"), "");
}

}  // namespace
