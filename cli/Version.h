// The program's version, as its version information resource gives it.
#pragma once

#include <string>

#include "windows.h"

// "1.0.0" from the file version (1.0.0.0) of VERSION resource 1 in module; empty when the resource
// is missing or malformed.
std::string ProgramVersion(HMODULE module);
