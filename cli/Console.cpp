#include "Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ExitCodes.h"
#include "windows.h"

#ifdef _WIN32
#include <io.h>
#endif

namespace {

#ifdef _WIN32
UINT g_consoleCodePage = 0;

// The console belongs to the shell the program was started from: it gets its code page back.
void RestoreCodePage() { SetConsoleOutputCP(g_consoleCodePage); }

// Whether the C runtime's stream leads to a handle that takes writes: a file or a pipe it
// was given at start, or a console it can reach.
bool StreamUsable(FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != NULL && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
#endif

// The first error a write to standard output met (0: none).
int g_outError = 0;

}  // namespace

void OpenConsoleStreams() {
#ifdef _WIN32
    static bool opened = false;
    if (opened) return;
    opened = true;
    // A stream redirected to a file or a pipe is already there. A GUI program started from a
    // console, by the shell or by Sonvira.com, has no console of its own: it joins that one,
    // and what has no stream yet writes to it.
    AttachConsole(ATTACH_PARENT_PROCESS);
    if (!StreamUsable(stdout)) freopen("CONOUT$", "w", stdout);
    if (!StreamUsable(stderr)) freopen("CONOUT$", "w", stderr);
    // The text is UTF-8; a console shows it as such only in that code page.
    g_consoleCodePage = GetConsoleOutputCP();
    if (g_consoleCodePage != 0 && g_consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        atexit(RestoreCodePage);
#endif
}

const char* ProgramName() {
#ifdef _WIN32
    return "Sonvira";
#else
    return "sonvira";
#endif
}

void WriteOut(const std::string& text) {
    if (g_outError != 0) return;  // once it failed, the rest would be a torn remainder
    errno = 0;
    const bool written = fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (fflush(stdout) != 0 || !written || ferror(stdout)) g_outError = errno != 0 ? errno : EIO;
}

void WriteErr(const std::string& text) {
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
}

void SayError(const std::string& message) {
    WriteErr(std::string(ProgramName()) + ": " + message + "\n");
}

int EndOutput(int exitCode) {
    if (g_outError == 0 && fflush(stdout) != 0) g_outError = errno != 0 ? errno : EIO;
    if (g_outError == 0) return exitCode;
    SayError(std::string("cannot write to standard output: ") + strerror(g_outError));
    return EXIT_FAILED;
}

bool OutputIsTerminal() {
#ifdef _WIN32
    HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
#else
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
#endif
    DWORD mode = 0;
    return GetConsoleMode(out, &mode) != FALSE;
}
