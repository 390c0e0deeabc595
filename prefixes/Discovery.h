// The Wine prefixes a user has, found where Wine and the programs that make prefixes keep
// them. Discovery only reads: it makes, changes and starts nothing.
#pragma once

#include <string>
#include <vector>

namespace prefixes {

// Where to look: the home folder and the variables that move its parts.
struct DiscoveryPlaces {
    std::string home;           // $HOME
    std::string winePrefix;     // $WINEPREFIX, or empty
    std::string xdgDataHome;    // $XDG_DATA_HOME, else ~/.local/share
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, else ~/.config
    // From the process's environment (the account's home when HOME is unset).
    static DiscoveryPlaces FromEnvironment();
};

struct FoundPrefix {
    std::string path;      // the prefix folder, as it was named where it was found
    std::string source;    // "WINEPREFIX", "wine", "winetricks", "lutris", "bottles",
                           // "bottles-flatpak", "playonlinux", "steam", "steam-flatpak"
    std::string foundIn;   // the folder or file that named it; empty for WINEPREFIX
    std::string steamApp;  // Steam's app id (compatdata/<id>/pfx); empty for the others
};

// A folder Wine has made a prefix of: it holds the folder drive_c and the file system.reg.
bool IsWinePrefix(const std::string& dir);

// Every prefix found, in the order of the list above and by name within a place; a prefix
// reached in two ways (~/.steam/steam is a link to Steam's folder) is listed once, as found
// first.
std::vector<FoundPrefix> DiscoverPrefixes(const DiscoveryPlaces& places);

// The prefixes Steam made for appId, in any library folder.
std::vector<FoundPrefix> SteamAppPrefixes(const DiscoveryPlaces& places, const std::string& appId);

}  // namespace prefixes
