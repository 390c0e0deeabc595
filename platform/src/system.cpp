// The version the program sees, Sleep, and COM's per-thread initialisation count.
#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>

#include "platform_testing.h"
#include "windows.h"

namespace {

// 6.2: what Windows 8 and later report to a program whose manifest doesn't name them.
std::atomic<DWORD> reportedMajor{6};
std::atomic<DWORD> reportedMinor{2};
constexpr DWORD kPlatformWin32Nt = 2;

// Calls to CoInitialize on this thread that CoUninitialize has not yet balanced; threads don't see
// each other's count.
thread_local int comInitialisations = 0;

// Only 6.2 and 5.1 have a build number here; another pair, such as 10.0, reports build 0.
DWORD BuildOf(DWORD major, DWORD minor) {
    if (major == 6 && minor == 2) return 9200;
    if (major == 5 && minor == 1) return 2600;
    return 0;
}

}  // namespace

void PlatformSetReportedVersion(DWORD major, DWORD minor) {
    reportedMajor.store(major);
    reportedMinor.store(minor);
}

BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation) {
    if (!versionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller fills in the size before the call. The match is exact, so another size fails with
    // the structure left untouched.
    if (versionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD major = reportedMajor.load(), minor = reportedMinor.load();
    versionInformation->dwMajorVersion = major;
    versionInformation->dwMinorVersion = minor;
    versionInformation->dwBuildNumber = BuildOf(major, minor);
    versionInformation->dwPlatformId = kPlatformWin32Nt;
    memset(versionInformation->szCSDVersion, 0, sizeof versionInformation->szCSDVersion);
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    struct timespec left;
    left.tv_sec = milliseconds / 1000;
    // The remainder keeps tv_nsec below one billion, as nanosleep requires: 1500 ms becomes 1 s
    // and 500000000 ns.
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // A signal cuts the sleep short and leaves the unslept time in left, so the next round waits
    // only for the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// S_FALSE is a success too: it counts, and needs its own CoUninitialize.
HRESULT CoInitialize(LPVOID /*reserved*/) { return comInitialisations++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    // A surplus call is ignored; a negative count would make the next first CoInitialize return
    // S_FALSE.
    if (comInitialisations > 0) --comInitialisations;
}

void CoTaskMemFree(LPVOID memory) { free(memory); }
