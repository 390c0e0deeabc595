// CommandLineToArgvW splits as the shell does (the table was checked against Wine's), and
// a command line built from main's arguments splits back into them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows.h"  // before the shell's header, which needs its types

#include "shellapi.h"
#ifndef _WIN32
#include "command_line.h"
#endif

namespace {

std::vector<std::wstring> Split(const wchar_t* line) {
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    EXPECT_NE(argv, nullptr);
    std::vector<std::wstring> out;
    for (int i = 0; argv && i < count; ++i) out.push_back(argv[i]);
    EXPECT_EQ(argv[count], nullptr);
    LocalFree(argv);
    return out;
}

struct SplitCase {
    const wchar_t* line;
    std::vector<std::wstring> args;
};

TEST(CommandLineToArgvW, SplitsByTheShellsRules) {
    const SplitCase cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"\"my prog\" a", {L"my prog", L"a"}},
        {L"prog \"a b\" c", {L"prog", L"a b", L"c"}},
        {L"prog a\\\\b", {L"prog", L"a\\\\b"}},  // backslashes count only before a quote
        {L"prog a\\\"b", {L"prog", L"a\"b"}},
        {L"prog a\\\\\"b c\"", {L"prog", L"a\\b c"}},
        {L"prog \"a\\\\\" b", {L"prog", L"a\\", L"b"}},
        {L"prog \\\\\\\"a", {L"prog", L"\\\"a"}},
        {L"prog \"a\"\"b\" c", {L"prog", L"a\"b c"}},  // "" in quotes: a quote, quoting ends
        {L"prog \"a\"\"\"b c", {L"prog", L"a\"b c"}},
        {L"prog \"\"\"\"", {L"prog", L"\""}},
        {L"prog \"\"\"a\"\"\" b", {L"prog", L"\"a\"", L"b"}},
        {L"prog \"a b\"\"c d\" e", {L"prog", L"a b\"c", L"d e"}},
        {L"prog a\"\"b", {L"prog", L"ab"}},
        {L"prog \"a\"\"", {L"prog", L"a\""}},
        {L"prog \"a", {L"prog", L"a"}},
        {L"prog \"\" x", {L"prog", L"", L"x"}},
        {L"prog a\"b c\"d e", {L"prog", L"ab cd", L"e"}},
        {L"prog\ta\t\tb ", {L"prog", L"a", L"b"}},
        {L"  prog a", {L"", L"prog", L"a"}},    // a blank start is an empty program name
        {L"\"pr\"og a", {L"pr", L"og", L"a"}},  // the program name ends at its closing quote
        {L"pr\"o g\" a", {L"pr\"o", L"g a"}},
        {L"pro\\\"g a", {L"pro\\\"g", L"a"}},  // no escapes in the program name
        {L"\"prog", {L"prog"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.line), c.args) << "line: " << c.line;
}

TEST(CommandLineToArgvW, EmptyLineGivesTheExecutable) {
    const std::vector<std::wstring> args = Split(L"");
    ASSERT_EQ(args.size(), 1u);
    EXPECT_NE(args[0].find(L"platform_tests"), std::wstring::npos);
}

TEST(CommandLineToArgvW, RefusesANullCount) {
    SetLastError(0);
    EXPECT_EQ(CommandLineToArgvW(L"prog", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

#ifndef _WIN32  // the stand-in's own entry; Windows gets its command line from the system
TEST(ProcessCommandLine, SplitsBackIntoMainsArguments) {
    std::vector<std::string> args = {"/opt/my tools/sonvira",
                                     "status",
                                     "--prefix",
                                     "/tmp/a b",
                                     "",
                                     "say \"hi\"",
                                     "end\\",
                                     "a\\\\\"b",
                                     "tab\there",
                                     "\xe4\xb8\xad",  // UTF-8
                                     "bad\xff"};      // not UTF-8: kept byte for byte
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    const std::wstring rest =
        platform::SetProcessCommandLine(static_cast<int>(argv.size()), argv.data());

    const std::vector<std::wstring> split = Split(GetCommandLineW());
    ASSERT_EQ(split.size(), args.size());
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(platform::WideToHost(split[i]), args[i]) << "argument " << i;
    EXPECT_EQ(std::wstring(GetCommandLineW()), L"\"/opt/my tools/sonvira\" " + rest);
}
#endif

}  // namespace
