// The text form of a Wine prefix's registry (user.reg, system.reg, "WINE REGISTRY Version
// 2"): its keys and their string values, as far as the program reads them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace prefixes {

class RegistryText {
public:
    // Parses text, keeping only the keys named in keys or below them (matched without
    // regard to case, "\" between components). Text that is no Wine registry file gives an
    // empty result; a damaged line is skipped.
    static RegistryText Parse(const std::string& text, const std::vector<std::string>& keys);
    // The same for a file (missing, unreadable or huge: empty).
    static RegistryText Read(const std::string& path, const std::vector<std::string>& keys);

    // The key the file's names are relative to ("REGISTRY\User\S-1-5-21-0-0-0-1000"), as the
    // header says; empty when it says none.
    const std::string& RelativeTo() const { return relativeTo_; }
    // The string value (REG_SZ or REG_EXPAND_SZ) name of key, in UTF-8; "" names the
    // default value. Nothing for a missing key or value or one of another type.
    std::optional<std::string> String(const std::string& key, const std::string& name) const;
    // The names of the kept keys directly below key, as spelled in the file.
    std::vector<std::string> SubkeysOf(const std::string& key) const;

private:
    std::string relativeTo_;
    struct Key {
        std::string name;                           // as spelled
        std::map<std::string, std::string> values;  // lower-case name -> text
    };
    std::map<std::string, Key> keys_;  // by lower-case name
};

}  // namespace prefixes
