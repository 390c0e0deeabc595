// The Wine prefix named on a command line (Linux only: on Windows drive C: is the
// system's own).
#pragma once

#include <string>

// From now on drive C: is dir/drive_c, exactly as with WINEPREFIX=dir, which this sets for
// the process and the programs it starts. A relative dir is taken from the current folder.
// False, and nothing changed, for an empty dir.
bool UseWinePrefix(const std::wstring& dir);

