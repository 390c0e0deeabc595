// ShellExecuteA: only "open" of an http or https address, handed to the desktop's opener
// (xdg-open) as its one argument. No shell is involved, so nothing in the address can
// become a command. The opener runs as a grandchild that init adopts: the call does not
// wait for it and leaves no zombie behind.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "codepage.h"
#include "narrow_text.h"
#include "platform_testing.h"
#include "shellapi.h"

extern char** environ;

namespace {

constexpr INT_PTR kStarted = 42;  // any value above 32 means success
constexpr INT_PTR kFileNotFound = 2;
constexpr INT_PTR kNoAssociation = 31;  // what we don't open: other verbs and schemes

std::mutex openerMutex;
std::string opener = "xdg-open";

HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

bool IsWebAddress(const std::string& address) {
    std::string folded = platform::FoldNarrow(address);
    return folded.rfind("HTTP://", 0) == 0 || folded.rfind("HTTPS://", 0) == 0;
}

// The program's absolute path, searched in PATH before forking (nothing but async-signal
// safe calls may run in the child).
std::string FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Starts `program` with one argument; true once it has been executed.
bool Launch(const std::string& program, const std::string& argument) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    std::vector<char> file(program.begin(), program.end());
    file.push_back('\0');
    std::vector<char> arg(argument.begin(), argument.end());
    arg.push_back('\0');
    char* argv[] = {file.data(), arg.data(), nullptr};

    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        if (fork() == 0) {
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            int null = open("/dev/null", O_RDONLY);
            if (null >= 0) dup2(null, STDIN_FILENO);
            execve(file.data(), argv, environ);
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without data when execve succeeded.
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace

void PlatformSetOpener(const char* program) {
    std::lock_guard<std::mutex> lock(openerMutex);
    opener = program ? program : "xdg-open";
}

HINSTANCE ShellExecuteA(HWND /*owner*/, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR /*directory*/, int /*showCommand*/) {
    if (!file) return Result(kFileNotFound);
    if (operation && platform::FoldNarrow(operation) != "OPEN") return Result(kNoAssociation);
    if (parameters && *parameters) return Result(kNoAssociation);  // an address takes none
    std::string address;
    if (!platform::Cp936ToUtf8(file, &address) || !IsWebAddress(address))
        return Result(kNoAssociation);

    std::string program;
    {
        std::lock_guard<std::mutex> lock(openerMutex);
        program = opener;
    }
    std::string path = FindProgram(program);
    if (path.empty() || !Launch(path, address)) return Result(kFileNotFound);
    return Result(kStarted);
}
