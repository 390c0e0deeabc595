// Profile files on disk: read whole, and replaced through a flushed temporary file and a
// rename, so that a failure at any point leaves the old file or the new one, never a mixture.
// A writer holds a lock on its temporary file until the rename; one left by a killed writer
// holds none, and the next write in that folder removes it.
#pragma once

#include <string>

#include "host_path.h"
#include "windows.h"

namespace platform {

// Reads the located regular file; 0 or an error code.
DWORD ReadProfileFile(const Located& at, std::string* content);

// Replaces the located file with `content`, keeping the old one's permissions and, where
// allowed, its owner. 0 or an error code.
DWORD ReplaceProfileFile(const Located& at, const std::string& content);

// True for the names of our temporary files: ".~profile-", eight of [a-z0-9], ".tmp".
bool IsProfileTemporaryName(const std::string& name);

// Removes the temporary files killed writers left in `folder`: entries of our name pattern
// that are regular files and that no writer holds. Links and other entries stay.
void RemoveProfileLeftovers(int folder);

}  // namespace platform
