// The process entry: a command runs and ends here; without one, the main window.
#include "CommandLine.h"
#include "MainWindow.h"
#include "windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    // A command runs and ends here, before anything of the window starts.
    int commandExitCode = 0;
    if (!HandleCommandLine(instance, &commandExitCode)) return commandExitCode;
    return StartMainWindow(instance);
}
