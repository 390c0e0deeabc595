// The three commands, on the decoder folder of drive C: as it is set now.
#pragma once

#include <string>

#include "windows.h"

// Runs "status", "repair" or "restore" with the payload of module and returns its exit code
// (ExitCodes.h).
int RunCommand(HMODULE module, const std::string& command, bool json);
