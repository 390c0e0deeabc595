// The window linked into the executable: it starts directly.
#include "MainWindow.h"

int StartMainWindow(HINSTANCE instance) { return RunMainWindow(instance); }
