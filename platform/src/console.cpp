// The standard streams as handles, and whether one is a terminal.
#include <unistd.h>

#include <mutex>

#include "handles.h"
#include "windows.h"

namespace {

using platform::HandleObject;

struct StreamObject : HandleObject {
    static constexpr Kind kKind = Kind::kStream;
    explicit StreamObject(int f) : HandleObject(kKind), fd(f) {}
    const int fd;  // 0, 1 or 2; the process owns it, so the handle never closes it
};

}  // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
    static std::mutex mutex;
    static HANDLE streams[3] = {};
    int fd;
    switch (stdHandle) {
        case STD_INPUT_HANDLE:
            fd = 0;
            break;
        case STD_OUTPUT_HANDLE:
            fd = 1;
            break;
        case STD_ERROR_HANDLE:
            fd = 2;
            break;
        default:
            SetLastError(ERROR_INVALID_HANDLE);
            return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!streams[fd]) streams[fd] = platform::RegisterHandle(std::make_shared<StreamObject>(fd));
    return streams[fd];
}

BOOL GetConsoleMode(HANDLE console, LPDWORD mode) {
    auto stream = platform::Lookup<StreamObject>(console);
    if (!stream || !mode || !isatty(stream->fd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Input: processed, line and echo input; output: processed output, wrapping at the end.
    *mode = stream->fd == 0 ? 0x0007 : 0x0003;
    return TRUE;
}
