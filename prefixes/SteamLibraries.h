// Steam's library folders, as its libraryfolders.vdf (Valve's KeyValues text) lists them.
#pragma once

#include <string>
#include <vector>

namespace prefixes {

// The library folders the text names, in its order: the "path" of each numbered entry, or
// the value of a numbered key in the older form ("1" "/mnt/games/SteamLibrary"). Text that
// can't be read gives what was read before the fault.
std::vector<std::string> SteamLibraryFolders(const std::string& vdfText);

}  // namespace prefixes
