// Handles on entries opened as themselves (a folder, a link, a file) rather than on a file's
// data: what CreateFileA gives for FILE_FLAG_BACKUP_SEMANTICS or FILE_FLAG_OPEN_REPARSE_POINT
// without data access.
#pragma once

#include "windows.h"

namespace platform {

// Whether a CreateFileA call asks for an entry handle.
bool IsEntryOpen(DWORD desiredAccess, DWORD flagsAndAttributes);
HANDLE OpenEntryHandle(LPCSTR fileName, DWORD desiredAccess, DWORD creationDisposition,
                       DWORD flagsAndAttributes);
bool CloseEntryHandle(HANDLE handle);

}  // namespace platform
