// Single values out of the YAML files of game launchers (Lutris' game configurations,
// Bottles' data.yml): plain "key: value" lines, the way those programs write them.
#pragma once

#include <string>

namespace prefixes {

// The value of key in the top-level block section ("game"), or at the top level when section
// is empty: unquoted, with a trailing comment removed. Empty when it isn't there or is no
// plain scalar (a list, a block, a multi-line value).
std::string YamlValue(const std::string& text, const std::string& section, const std::string& key);

// A path as the launchers store it: "~" or "~/..." taken from home. Empty for a path that
// isn't absolute then.
std::string AbsoluteConfigPath(const std::string& path, const std::string& home);

}  // namespace prefixes
