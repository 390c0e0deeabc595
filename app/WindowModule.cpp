// The entry of the window's module (Linux): what WindowModuleLoader.cpp calls.
#include "MainWindow.h"

extern "C" __attribute__((visibility("default"))) int SonviraMainWindow(HINSTANCE instance) {
    return RunMainWindow(instance);
}
