// Other programs' files as a prefix's discovery and profile folder read them: each input is
// the text of a Wine registry file, a libraryfolders.vdf and a launcher's YAML at once. The
// readers must end, stay in bounds and give back only what the text holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ConfigValues.h"
#include "RegistryText.h"
#include "SteamLibraries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shellFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // Signed so that any text reaches the key and value lines.
    const prefixes::RegistryText reg =
        prefixes::RegistryText::Parse("WINE REGISTRY Version 2\n" + text, {shellFolders, "a"});
    if (auto value = reg.String(shellFolders, "Local AppData"))
        if (value->size() > text.size() * 3 + 8) __builtin_trap();  // more than it could hold
    reg.SubkeysOf("a");
    for (const std::string& folder : prefixes::SteamLibraryFolders(text))
        if (folder.size() > text.size()) __builtin_trap();
    const std::string value = prefixes::YamlValue(text, "game", "prefix");
    if (value.size() > text.size()) __builtin_trap();
    prefixes::AbsoluteConfigPath(value, "/home/me");
    return 0;
}
