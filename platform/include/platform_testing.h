// Hooks for tests of the program and of this layer. Nothing in the program calls them.
#pragma once

#include <string>

#include "windows.h"

// The Linux path a Windows path names right now (components matched case-insensitively,
// links followed), or "" when it can't be mapped. The entry itself need not exist.
std::string PlatformHostPath(const char* windowsPath);
