// Hooks for tests of the program and of this layer. Nothing in the program calls them.
#pragma once

#include <string>

#include "windows.h"

// The Linux path a Windows path names right now (components matched case-insensitively,
// links followed), or "" when it can't be mapped. The entry itself need not exist.
std::string PlatformHostPath(const char* windowsPath);

// GetVersionExA reports this version from now on (6.2 by default).
void PlatformSetReportedVersion(DWORD major, DWORD minor);

// ShellExecuteA starts this program instead of xdg-open (null: back to xdg-open). It is
// found through PATH unless it holds a "/".
void PlatformSetOpener(const char* program);

// Called by WritePrivateProfileStringA after the new file is written and flushed, just
// before it is renamed over the old one; returning false makes the rename fail. Null
// removes the hook.
void PlatformSetBeforeProfileRename(bool (*hook)());
