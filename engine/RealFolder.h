// Whether a path names a folder of its own: not a file, and not a link, junction or mount
// point (shown as one or not), by the folder rule (FolderRule.h).
#pragma once

#include <string>

#include "FolderRule.h"

inline bool IsRealFolder(const std::string& folder) { return IsPlainFolder(folder); }
