// Shell path helpers.
#pragma once
#include "windows.h"

BOOL PathFileExistsA(LPCSTR path);
// Appends `more` to `path` (a MAX_PATH buffer) with one backslash between them.
BOOL PathAppendA(LPSTR path, LPCSTR more);
// Adds a trailing backslash to `path` (a MAX_PATH buffer) unless it has one; returns the end.
LPSTR PathAddBackslashA(LPSTR path);
// Writes into `path` (a MAX_PATH buffer) the path of `to` relative to `from`, for example
// ".\Rpl\Codecs\cook.dll".
BOOL PathRelativePathToA(LPSTR path, LPCSTR from, DWORD attributesFrom, LPCSTR to,
                         DWORD attributesTo);
