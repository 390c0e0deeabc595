#include "Console.h"

#include <cstdio>
#include <cstdlib>

#include "windows.h"

#ifdef _WIN32
#include <io.h>
#endif

namespace {

#ifdef _WIN32
UINT g_consoleCodePage = 0;

// The console belongs to the shell the program was started from: it gets its code page back.
void RestoreCodePage() { SetConsoleOutputCP(g_consoleCodePage); }

bool HasStream(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != NULL && handle != INVALID_HANDLE_VALUE;
}
#endif

void Write(FILE* stream, const std::string& text) {
    fwrite(text.data(), 1, text.size(), stream);
    fflush(stream);
}

}  // namespace

void OpenConsoleStreams() {
#ifdef _WIN32
    static bool opened = false;
    if (opened) return;
    opened = true;
    // A stream redirected to a file or a pipe is already there; a GUI program started from a
    // console has none of its own and borrows that console.
    const bool hasOut = HasStream(STD_OUTPUT_HANDLE);
    const bool hasErr = HasStream(STD_ERROR_HANDLE);
    if ((!hasOut || !hasErr) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!hasOut) freopen("CONOUT$", "w", stdout);
        if (!hasErr) freopen("CONOUT$", "w", stderr);
    }
    // The text is UTF-8; a console shows it as such only in that code page.
    g_consoleCodePage = GetConsoleOutputCP();
    if (g_consoleCodePage != 0 && g_consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        atexit(RestoreCodePage);
#endif
}

void WriteOut(const std::string& text) { Write(stdout, text); }
void WriteErr(const std::string& text) { Write(stderr, text); }

bool OutputIsTerminal() {
#ifdef _WIN32
    HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
#else
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
#endif
    DWORD mode = 0;
    return GetConsoleMode(out, &mode) != FALSE;
}
