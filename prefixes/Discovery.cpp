/*
 * Searches the known places for Wine prefixes and returns them as one list without duplicates.
 * DiscoveryPlaces supplies the base folders; the helpers build candidate paths from them, from
 * folder listings and from launcher configuration files, and pass each candidate to a Collector.
 * The Collector alone decides what gets in: it checks that the path is a prefix and hasn't been
 * met before. The order of the calls therefore sets both the order of the result and which source
 * a prefix reached in two ways is listed under.
 */
#include "Discovery.h"

#include <dirent.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "ConfigValues.h"
#include "HostFile.h"
#include "SteamLibraries.h"

namespace prefixes {
namespace {

// 4 MiB, the limit handed to ReadHostFile for each configuration file.
constexpr size_t kMaxConfigBytes = 4u << 20;

std::string Env(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

// The names in a folder, sorted; hidden ones left out.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that is missing or can't be read gives no names, so callers needn't test for it
    // first.
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        // The dot test also drops "." and "..", which would otherwise be tried as prefixes.
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
    // readdir promises no order; sorting by bytes keeps the result the same from run to run, with
    // "10" before "9".
    std::sort(names.begin(), names.end());
    return names;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Filters candidates and appends the accepted ones to a vector it doesn't own, which must outlive
// it. What was seen is remembered per Collector, so one search has to use a single one throughout.
class Collector {
public:
    explicit Collector(std::vector<FoundPrefix>* out) : out_(out) {}

    void Add(const std::string& path, const std::string& source, const std::string& foundIn,
             const std::string& steamApp = std::string()) {
        if (path.empty() || !IsWinePrefix(path)) return;
        char* real = realpath(path.c_str(), nullptr);
        // The resolved path serves only as the key for duplicates, so that links to one folder
        // compare equal; the entry keeps the path as it was given. When realpath fails, the path
        // itself is the key.
        const std::string key = real ? real : path;
        free(real);
        if (!seen_.insert(key).second) return;
        out_->push_back(FoundPrefix{path, source, foundIn, steamApp});
    }

    // Each folder below parent that is a prefix.
    void AddEach(const std::string& parent, const std::string& source) {
        for (const std::string& name : Names(parent)) Add(parent + "/" + name, source, parent);
    }

private:
    std::vector<FoundPrefix>* out_;
    std::set<std::string> seen_;
};

void AddLutris(Collector& found, const DiscoveryPlaces& places) {
    // Game configurations: the data folder since Lutris 0.5.13, the configuration folder
    // before; the Flatpak keeps both below its own folder.
    const std::string flatpak = places.home + "/.var/app/net.lutris.Lutris";
    for (const std::string& folder :
         {places.xdgDataHome + "/lutris/games", places.xdgConfigHome + "/lutris/games",
          flatpak + "/data/lutris/games", flatpak + "/config/lutris/games"}) {
        for (const std::string& name : Names(folder)) {
            // At least one character must stand before ".yml"; the size test also keeps size() - 4
            // from wrapping around on shorter names.
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".yml") != 0) continue;
            const std::string file = folder + "/" + name;
            std::string text;
            if (!ReadHostFile(file, kMaxConfigBytes, &text)) continue;
            // A configuration without a usable prefix value yields an empty path here, which Add
            // drops.
            found.Add(AbsoluteConfigPath(YamlValue(text, "game", "prefix"), places.home), "lutris",
                      file);
        }
    }
}

void AddBottles(Collector& found, const std::string& data, const std::string& source,
                const std::string& home) {
    found.AddEach(data + "/bottles", source);
    // Bottles kept elsewhere, as its preferences may name a folder for them.
    std::string text;
    if (ReadHostFile(data + "/data.yml", kMaxConfigBytes, &text)) {
        const std::string custom =
            AbsoluteConfigPath(YamlValue(text, "", "custom_bottles_path"), home);
        if (!custom.empty()) found.AddEach(custom, source);
    }
}

// Steam's own folders, each a library, and the library folders each one's
// libraryfolders.vdf names.
struct SteamRoot {
    std::string folder;
    const char* source;
};

std::vector<SteamRoot> SteamRoots(const DiscoveryPlaces& places) {
    const std::string flatpak = places.home + "/.var/app/com.valvesoftware.Steam";
    return {
        {places.xdgDataHome + "/Steam", "steam"},
        {places.home + "/.steam/steam", "steam"},
        {places.home + "/.steam/root", "steam"},
        {places.home + "/.steam/debian-installation", "steam"},
        {flatpak + "/.local/share/Steam", "steam-flatpak"},
        {flatpak + "/data/Steam", "steam-flatpak"},
    };
}

void ForEachSteamPrefix(const DiscoveryPlaces& places, Collector& found,
                        const std::string& onlyApp) {
    for (const SteamRoot& root : SteamRoots(places)) {
        if (!IsHostFolder(root.folder + "/steamapps")) continue;
        // Pairs of a library folder and the place that named it, which becomes foundIn. The Steam
        // folder comes first, named by its own steamapps; those read from a list carry that list's
        // path.
        std::vector<std::pair<std::string, std::string>> libraries = {
            {root.folder, root.folder + "/steamapps"}};
        for (const char* list : {"/steamapps/libraryfolders.vdf", "/config/libraryfolders.vdf"}) {
            const std::string file = root.folder + list;
            std::string text;
            if (!ReadHostFile(file, kMaxConfigBytes, &text)) continue;
            // A library named in both lists, or the Steam folder named again, may be added twice:
            // Collector keeps only the first find of each prefix.
            for (const std::string& library : SteamLibraryFolders(text))
                if (!library.empty() && library[0] == '/') libraries.push_back({library, file});
        }
        for (const auto& library : libraries) {
            const std::string compatdata = library.first + "/steamapps/compatdata";
            for (const std::string& app : Names(compatdata)) {
                // Names that aren't plain numbers are no app ids and are passed over; an empty
                // onlyApp lets every id through.
                if (!AllDigits(app) || (!onlyApp.empty() && app != onlyApp)) continue;
                found.Add(compatdata + "/" + app + "/pfx", root.source, library.second, app);
            }
        }
    }
}

}  // namespace

DiscoveryPlaces DiscoveryPlaces::FromEnvironment() {
    DiscoveryPlaces places;
    places.home = Env("HOME");
    // An empty HOME is treated like an unset one. If the account has no entry either, home stays
    // empty and the searches below the home folder are skipped.
    if (places.home.empty())
        if (const passwd* entry = getpwuid(getuid())) places.home = entry->pw_dir;
    places.winePrefix = Env("WINEPREFIX");
    // XDG base directories: a relative value is to be ignored.
    places.xdgDataHome = Env("XDG_DATA_HOME");
    if (places.xdgDataHome.empty() || places.xdgDataHome[0] != '/')
        places.xdgDataHome = places.home + "/.local/share";
    places.xdgConfigHome = Env("XDG_CONFIG_HOME");
    if (places.xdgConfigHome.empty() || places.xdgConfigHome[0] != '/')
        places.xdgConfigHome = places.home + "/.config";
    return places;
}

bool IsWinePrefix(const std::string& dir) {
    return IsHostFolder(dir + "/drive_c") && IsHostFile(dir + "/system.reg");
}

std::vector<FoundPrefix> DiscoverPrefixes(const DiscoveryPlaces& places) {
    std::vector<FoundPrefix> prefixes;
    Collector found(&prefixes);
    if (!places.winePrefix.empty()) found.Add(places.winePrefix, "WINEPREFIX", "");
    // With no home, the default paths would start at the root, as in "/.local/share", so only
    // WINEPREFIX is looked at then.
    if (!places.home.empty()) {
        found.Add(places.home + "/.wine", "wine", places.home);
        found.AddEach(places.xdgDataHome + "/wineprefixes", "winetricks");
        AddLutris(found, places);
        AddBottles(found, places.xdgDataHome + "/bottles", "bottles", places.home);
        AddBottles(found, places.home + "/.var/app/com.usebottles.bottles/data/bottles",
                   "bottles-flatpak", places.home);
        found.AddEach(places.home + "/.PlayOnLinux/wineprefix", "playonlinux");
        ForEachSteamPrefix(places, found, std::string());
    }
    return prefixes;
}

std::vector<FoundPrefix> SteamAppPrefixes(const DiscoveryPlaces& places, const std::string& appId) {
    std::vector<FoundPrefix> prefixes;
    // AllDigits also refuses an empty appId, which ForEachSteamPrefix would take to mean every
    // app.
    if (places.home.empty() || !AllDigits(appId)) return prefixes;
    Collector found(&prefixes);
    ForEachSteamPrefix(places, found, appId);
    return prefixes;
}

}  // namespace prefixes
