// Which Linux names a Windows program may see, and the aliases the rest are listed under.
//
// A Linux name can hold what no Windows name can: "\", ":", "*" and the other reserved
// characters, control characters, a trailing dot or space, bytes that are not UTF-8 or
// characters with no code page 936 form. Handed out as they are, such names would be read
// back as other paths ("a\..\..\x" climbs out of its folder). The listing shows them under
// an alias instead, the way a Wine prefix shows them under short mangled names, and every
// path call resolves the alias back to its one entry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// Whether a Linux (UTF-8) name can be handed out as it is: a valid Windows name whose code
// page 936 form converts back to exactly this name.
bool IsValidWindowsName(const std::string& utf8);

// The aliases of one folder's invalid names. An alias is a short valid name ("~" and eight
// letters or digits, keeping a leading dot and a short extension), derived from the name
// alone so that it stays the same from one listing to the next; when it clashes with a valid
// name of the folder or another alias, the next candidate of that name is taken, in the
// order of the names' bytes. Built from all names of the folder.
class FolderAliases {
public:
    explicit FolderAliases(const std::vector<std::string>& names);
    // The alias of an invalid name (UTF-8, as given), or "" when it has none.
    std::string AliasOf(const std::string& name) const;
    // The name an alias stands for, matched case-insensitively; "" when `alias` is none.
    std::string NameOf(const std::string& alias) const;

private:
    std::map<std::string, std::string> aliasOf_;
    std::map<std::u32string, std::string> nameOf_;  // folded alias -> name
};

// Whether `name` is shaped like an alias, so that a folder is worth reading for it.
bool LooksLikeAlias(const std::string& name);

}  // namespace platform
