// The three commands, on the decoder folder of drive C: as it is set now.
#pragma once

#include <string>

#include "Views.h"
#include "windows.h"

// Runs "status", "repair" or "restore" with the payload of module and returns its exit code
// (ExitCodes.h). With `wait`, a repair or restore waits for another run on the folder to end
// instead of failing at once.
int RunCommand(HMODULE module, const std::string& command, bool json, bool wait = false);

// The decoder folder's state on drive C: as it is set now, into *view: EXIT_DONE,
// EXIT_INCOMPLETE or EXIT_NOT_FOUND; or EXIT_FAILED, with why in *problem, when drive C:
// can't be used (view->prefix is set either way).
int CollectStatus(const std::string& folder, StatusView* view, std::string* problem);
