// Sonvira.com, the console face of Sonvira.exe (Windows only). Typed as "Sonvira", cmd and
// PowerShell find Sonvira.com before Sonvira.exe, wait for it as for any console program
// and take its exit code, which a windowed program can't give them. It starts the
// Sonvira.exe beside it with the same arguments, on the same console and standard handles,
// waits for it and ends with its exit code.
#include <windows.h>

#include "CommandLine.h"

namespace {

// The part of the command line after the program's own name, as CommandLineToArgvW takes
// the first argument apart: up to the closing quote, or to the first blank.
const wchar_t* ArgumentsOf(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    return line;
}

void Say(const wchar_t* text) {
    DWORD written = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(err, &mode)) {
        WriteConsoleW(err, text, lstrlenW(text), &written, NULL);
        return;
    }
    char narrow[1024];
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, NULL, NULL);
    if (size > 1) WriteFile(err, narrow, size - 1, &written, NULL);
}

}  // namespace

int wmain() {
    // This program's own path with ".exe" in place of ".com", however long.
    DWORD capacity = MAX_PATH;
    wchar_t* exe = nullptr;
    DWORD length = 0;
    for (;;) {
        exe = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (capacity + 1) * sizeof *exe));
        if (!exe) return 1;
        length = GetModuleFileNameW(NULL, exe, capacity);
        if (length == 0) return 1;
        if (length < capacity) break;
        HeapFree(GetProcessHeap(), 0, exe);
        capacity *= 2;
    }
    if (length < 4 || lstrcmpiW(exe + length - 4, L".com") != 0) {
        Say(L"Sonvira: this program must be named Sonvira.com and stand beside Sonvira.exe\r\n");
        return 1;
    }
    lstrcpyW(exe + length - 4, L".exe");

    // "<exe>"<arguments as they were typed>
    const wchar_t* arguments = ArgumentsOf(GetCommandLineW());
    const int lineLength = length + 2 + lstrlenW(arguments) + 1;
    wchar_t* line =
        static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, lineLength * sizeof *line));
    if (!line) return 1;
    lstrcpyW(line, L"\"");
    lstrcatW(line, exe);
    lstrcatW(line, L"\"");
    lstrcatW(line, arguments);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    SetEnvironmentVariableW(kConsoleProgramVariable, L"1");
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        Say(L"Sonvira: Sonvira.exe could not be started; it must stand beside Sonvira.com\r\n");
        return 1;
    }
    // Ctrl+C reaches Sonvira.exe on the same console; this one waits for it to end.
    SetConsoleCtrlHandler(NULL, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
