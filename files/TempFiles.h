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

// Moves the file at path to a new temporary name in folderPath (its own folder, ending in a
// separator), the name in tempPath; counter picks the names tried. With writeThrough the
// move is on disk before it returns. False when no name is free or the move is refused.
bool MoveToTempBeside(uint32_t& counter, const char* path, const char* folderPath,
                      bool writeThrough, char* tempPath);
