// The temporary files extraction writes a file's data into before it replaces the target:
// "~sv" and eight lowercase hexadecimal digits, ".tmp", beside the target.
#pragma once

#include <cstdint>

#include "FolderRule.h"

#include "windows.h"

// Creates a new temporary file in folderPath (which ends in a separator) with attributes,
// its path in tempPath (MAX_PATH characters); counter picks the names tried.
// INVALID_HANDLE_VALUE when none can be made.
HANDLE CreateTempBeside(uint32_t& counter, const char* folderPath, DWORD attributes,
                        char* tempPath);

// True for a name of exactly that pattern.
bool IsTempName(const char* name);

// Deletes what an interrupted write left in folderPath, a folder below (or of) rule's folder:
// regular files of the pattern only, never a folder or a link (or what one leads to).
void RemoveLeftoverTemps(const FolderRule& rule, const char* folderPath);
