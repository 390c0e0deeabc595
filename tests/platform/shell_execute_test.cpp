// ShellExecuteA: web addresses reach the opener as one untouched argument, without a shell,
// without waiting, and without leaving a zombie; nothing else is opened.
#include <gtest/gtest.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform_testing.h"
#include "shellapi.h"
#include "temp_wine_prefix.h"

namespace {

// Replaces the program that opens addresses with a shell script that leaves a record of its
// arguments, then checks what ShellExecuteA hands to it. The script, its "go" gate and its record
// all lie in the fixture's temporary prefix. A test writes "go" to let the script finish and polls
// for the record, or writes "go" first and checks that no record turns up.
class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener waits for "go" (so a caller that waited would never see "go" written),
        // then records how many arguments it got and the first one.
        const std::string script =
            "#!/bin/sh\n"
            "n=0\n"
            "while [ ! -e '" +
            Go() +
            "' ] && [ $n -lt 200 ]; do\n"
            "  sleep 0.05; n=$((n+1))\n"
            "done\n"
            "printf '%s\\n%s' \"$#\" \"$1\" > '" +
            Record() +
            ".part'\n"
            "mv '" +
            Record() + ".part' '" + Record() + "'\n";
        TempWinePrefix::WriteFile(Opener(), script);
        // The opener is started as a program, which needs the execute bit.
        chmod(Opener().c_str(), 0755);
        PlatformSetOpener(Opener().c_str());
    }
    void TearDown() override { PlatformSetOpener(nullptr); }

    std::string Opener() const { return prefix.Root() + "/opener"; }
    std::string Go() const { return prefix.Root() + "/go"; }
    std::string Record() const { return prefix.Root() + "/record"; }
    // Polls up to 200 times at 50 ms, about 10 seconds. The script writes to a ".part" file and
    // renames it, so a record that exists is complete. After a timeout the read still goes ahead
    // and the caller's comparison fails.
    std::string AwaitRecord() const {
        for (int i = 0; i < 200 && !TempWinePrefix::Exists(Record()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return TempWinePrefix::ReadFile(Record());
    }

    TempWinePrefix prefix;
};

TEST_F(ShellExecuteTest, TheAddressIsOneArgumentAndTheCallDoesNotWait) {
    // This file would appear if a shell interpreted the semicolon, the $( ) or the backquotes in
    // the address.
    const std::string marker = prefix.Root() + "/pwned";
    const std::string address = "https://www.example.com/help/?a b&c=\"d\"'e';touch " + marker +
                                ";$(touch " + marker + ")`touch " + marker + "`|>x";
    HINSTANCE result = ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
    // The returned HINSTANCE is only a status number: above 32 means success, 32 or less is an
    // error.
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    // Back before the opener finished, with no child left to reap.
    EXPECT_FALSE(TempWinePrefix::Exists(Record()));
    int status;
    // With WNOHANG a child still running would give 0 and a zombie its process id. Only -1 with
    // ECHILD shows that this process has no children at all.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    TempWinePrefix::WriteFile(Go(), "");
    EXPECT_EQ(AwaitRecord(), "1\n" + address);
    EXPECT_FALSE(TempWinePrefix::Exists(marker));
}

TEST_F(ShellExecuteTest, OnlyOpenOfWebAddressesIsStarted) {
    // With the gate open beforehand, an opener started by mistake would record at once instead of
    // sitting in its wait loop, so the short sleep below is enough to notice it.
    TempWinePrefix::WriteFile(Go(), "");
    struct Case {
        const char* verb;
        const char* file;
        const char* parameters;
    } refused[] = {
        {"open", "file:///etc/passwd", nullptr},
        {"open", "/usr/bin/xterm", nullptr},
        {"open", "-h", nullptr},
        {"open", "ftp://example.com", nullptr},
        {"edit", "http://example.com", nullptr},
        {"open", "http://example.com", "--new-window"},
        {"open", nullptr, nullptr},
    };
    for (const auto& c : refused) {
        HINSTANCE result = ShellExecuteA(nullptr, c.verb, c.file, c.parameters, nullptr, SW_SHOW);
        EXPECT_LE(reinterpret_cast<INT_PTR>(result), 32) << (c.file ? c.file : "(null)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(TempWinePrefix::Exists(Record()));

    // The scheme is matched without regard to case, yet the address arrives with its capitals
    // unchanged.
    EXPECT_GT(reinterpret_cast<INT_PTR>(
                  ShellExecuteA(nullptr, "open", "HTTP://example.com/", nullptr, nullptr, SW_SHOW)),
              32);
    EXPECT_EQ(AwaitRecord(), "1\nHTTP://example.com/");

    // A failure to start the opener has to show in the return value, even though the call doesn't
    // wait for the opener to finish.
    PlatformSetOpener((prefix.Root() + "/no-such-opener").c_str());
    EXPECT_LE(reinterpret_cast<INT_PTR>(
                  ShellExecuteA(nullptr, "open", "http://example.com/", nullptr, nullptr, SW_SHOW)),
              32);
}

}  // namespace
