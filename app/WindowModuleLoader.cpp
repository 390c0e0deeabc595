// The window in a module of its own, loaded only when the window starts: the commands,
// help and version then start without SDL, X11, fontconfig and everything they pull in.
//
// The module lies at SONVIRA_WINDOW_MODULE, a path relative to the executable's folder
// that is the same in the build tree and in an installed tree. It takes the engine, the
// settings and platform/ from the executable, which exports them, so that there is one
// copy of each in the process.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "Console.h"
#include "MainWindow.h"

namespace {

// Exit code when the window can't be started, as when the toolkit makes no window.
constexpr int kNoWindowExitCode = 1;

constexpr char kEntryName[] = "SonviraMainWindow";

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

int Fail(const std::string& why) {
    OpenConsoleStreams();
    WriteErr("sonvira: the window could not be started (" + why +
             "); 'sonvira status', 'repair' and 'restore' work without it (see 'sonvira "
             "--help')\n");
    return kNoWindowExitCode;
}

}  // namespace

int StartMainWindow(HINSTANCE instance) {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return Fail("the program's own folder is unknown");
    const std::string module = folder + "/" SONVIRA_WINDOW_MODULE;
    // Every symbol bound now: a module that doesn't fit this executable fails here, with a
    // message, rather than later in the middle of the window.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return Fail(dlerror());
    using Entry = int (*)(HINSTANCE);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, kEntryName));
    if (!entry) return Fail(module + " has no " + kEntryName);
    // The module stays loaded until the process ends: worker threads may still run its code.
    return entry(instance);
}
