/*
 * Decides which names of a folder can be shown unchanged and gives each of the others a
 * replacement that can be looked up again. The constructor sorts out the names that fail
 * IsValidWindowsName, hashes each into a candidate and tries further numbers until one is free,
 * filling one map for each direction. AliasOf and NameOf then only read those maps. Comparisons
 * between names go through FoldName, so an alias can't differ from another entry by case alone.
 */
#include "windows_names.h"

#include <algorithm>
#include <array>
#include <set>

#include "casefold.h"
#include "codepage.h"

namespace platform {
namespace {

constexpr size_t kMaxNameLength = 255;
constexpr char kAliasMark = '~';
constexpr size_t kAliasDigits = 8;
constexpr char kAliasAlphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // 34 symbols

bool IsReservedCharacter(unsigned char c) {
    // Built once, on the first call; the parameter is unsigned so that bytes from 0x80 up stay
    // inside the table.
    static const auto reserved = [] {
        std::array<bool, 256> table{};
        for (int control = 0; control < 0x20; ++control) table[control] = true;
        for (unsigned char mark : std::string("\\/:*?\"<>|\x7F")) table[mark] = true;
        return table;
    }();
    return reserved[c];
}

// 64-bit FNV-1a over the name and the candidate number: fixed, so aliases are stable.
uint64_t Hash(const std::string& name, unsigned candidate) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    };
    for (unsigned char c : name) mix(c);
    // The number goes in as four bytes, lowest first, so the result doesn't depend on the
    // machine's byte order.
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(candidate >> (8 * i)));
    return hash;
}

bool IsAliasLetter(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// A short extension worth keeping, upper-cased: ".DLL" of "a:b.dll", nothing of "a.b:c".
std::string ShortExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    // A dot at the start marks a hidden name, not an extension, and only one to three characters
    // after the last dot qualify.
    if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 == 0 ||
        name.size() - dot - 1 > 3)
        return std::string();
    std::string extension = ".";
    for (size_t i = dot + 1; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (!IsAliasLetter(c)) return std::string();
        extension += static_cast<char>(c);
    }
    return extension;
}

std::string Candidate(const std::string& name, unsigned number) {
    // A leading dot stays, so that a dot-folder is still seen as one.
    std::string alias = name[0] == '.' ? "." : "";
    alias += kAliasMark;
    uint64_t hash = Hash(name, number);
    for (size_t i = 0; i < kAliasDigits; ++i) {
        // The size less one leaves out the terminating zero. Eight base-34 digits need far less
        // than 64 bits, so each position still has hash left to draw on.
        alias += kAliasAlphabet[hash % (sizeof kAliasAlphabet - 1)];
        hash /= sizeof kAliasAlphabet - 1;
    }
    return alias + ShortExtension(name);
}

}  // namespace

bool IsValidWindowsName(const std::string& utf8) {
    // The limit counts UTF-8 bytes, not characters.
    if (utf8.empty() || utf8.size() > kMaxNameLength) return false;
    // These two must pass before the trailing-dot test below, which would refuse them.
    if (utf8 == "." || utf8 == "..") return true;
    bool ascii = true;
    for (unsigned char c : utf8) {
        if (IsReservedCharacter(c)) return false;
        ascii = ascii && c < 0x80;
    }
    if (utf8.back() == '.' || utf8.back() == ' ') return false;
    if (ascii) return true;
    std::string narrow = Utf8ToCp936Lossy(utf8), back;
    // A '?' in the input was refused above, so one found here comes from the conversion and marks
    // a lost character. The round trip catches characters that turned into a different one.
    return narrow.find('?') == std::string::npos && Cp936ToUtf8(narrow, &back) && back == utf8;
}

bool LooksLikeAlias(const std::string& name) {
    size_t start = !name.empty() && name[0] == '.' ? 1 : 0;
    if (name.size() < start + 1 + kAliasDigits || name[start] != kAliasMark) return false;
    for (size_t i = start + 1; i < start + 1 + kAliasDigits; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (!IsAliasLetter(c)) return false;
    }
    return true;
}

FolderAliases::FolderAliases(const std::vector<std::string>& names) {
    std::vector<std::string> invalid;
    for (const std::string& name : names)
        if (!IsValidWindowsName(name)) invalid.push_back(name);
    if (invalid.empty()) return;  // the usual folder
    // Valid names are entered first, so an alias can never hide a real entry.
    std::set<std::u32string> taken;
    for (const std::string& name : names)
        if (IsValidWindowsName(name)) taken.insert(FoldName(name));
    // Sorting makes the winner of a clash independent of the order in which the folder was read.
    std::sort(invalid.begin(), invalid.end());
    for (const std::string& name : invalid) {
        for (unsigned number = 0;; ++number) {
            std::string alias = Candidate(name, number);
            std::u32string folded = FoldName(alias);
            // The insertion both tests and reserves the alias; if it is taken, the next number
            // gives a new hash.
            if (!taken.insert(folded).second) continue;
            aliasOf_[name] = alias;
            nameOf_[folded] = name;
            break;
        }
    }
}

// An empty result also covers valid names, which are shown as they are.
std::string FolderAliases::AliasOf(const std::string& name) const {
    auto found = aliasOf_.find(name);
    return found == aliasOf_.end() ? std::string() : found->second;
}

std::string FolderAliases::NameOf(const std::string& alias) const {
    auto found = nameOf_.find(FoldName(alias));
    return found == nameOf_.end() ? std::string() : found->second;
}

}  // namespace platform
