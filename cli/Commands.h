// The three commands, on the decoder folder of drive C: as it is set now.
#pragma once

#include <string>

#include "windows.h"

// Runs "status", "repair" or "restore" with the payload of module and returns its exit code
// (ExitCodes.h). With `wait`, a repair or restore waits for another run on the folder to end
// instead of failing at once.
int RunCommand(HMODULE module, const std::string& command, bool json, bool wait = false);
