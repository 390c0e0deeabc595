/*
 * Collects possible folders from two registry files and ranks them by the order in which they are
 * added. The security identifier found in user.reg selects the subkey of system.reg's profile
 * list, so both files must be parsed before the Expander is built. The Expander then turns %NAME%
 * references into paths, and a value it can't expand is dropped without stopping the later
 * candidates.
 */
#include "ProfileFolders.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "RegistryText.h"

namespace prefixes {
namespace {

const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kProfileList[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const char kLocalAppData[] = "Local AppData";

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// "C:\..." (or "c:/..."): an absolute path on drive C:.
bool OnDriveC(const std::string& path) {
    // A registry string can hold a NUL through an octal escape. Such a path is refused, since a C
    // call would see only the part before it.
    return path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/') && path.find('\0') == std::string::npos;
}

// The user's security identifier, the last component of user.reg's "relative to" key.
std::string UserSid(const RegistryText& user) {
    // "REGISTRY\User\S-1-5-21-0-0-0-1000" gives "S-1-5-21-0-0-0-1000". A last component that
    // doesn't start with "S-" gives an empty string, and the Expander then skips the profile
    // lookup.
    const std::string& relative = user.RelativeTo();
    const size_t slash = relative.rfind('\\');
    std::string sid = slash == std::string::npos ? relative : relative.substr(slash + 1);
    return sid.compare(0, 2, "S-") == 0 ? sid : std::string();
}

class Expander {
public:
    Expander(const RegistryText& system, const std::string& sid) {
        vars_["systemdrive"] = "C:";
        vars_["systemroot"] = "C:\\windows";
        vars_["windir"] = "C:\\windows";
        if (auto v = system.String(kProfileList, "Public")) vars_["public"] = *v;
        if (auto v = system.String(kProfileList, "ProgramData")) {
            vars_["programdata"] = *v;
            vars_["allusersprofile"] = *v;
        }
        // Values may themselves hold references: "%SystemDrive%\ProgramData" becomes
        // "C:\ProgramData". This must come before the profile path is expanded, which may use
        // these names. A value that fails to expand stays as it was.
        for (auto& var : vars_) Expand(var.second, &var.second);
        if (!sid.empty()) {
            if (auto v = system.String(std::string(kProfileList) + "\\" + sid, "ProfileImagePath"))
                if (Expand(*v, &profile_) && OnDriveC(profile_)) vars_["userprofile"] = profile_;
        }
        // Expand may already have filled profile_ with a path that is not on drive C:, so it is
        // emptied again here.
        if (!vars_.count("userprofile")) profile_.clear();
    }

    // The user's profile folder, when the profile list names one on drive C:.
    const std::string& Profile() const { return profile_; }

    // %NAME% replaced by its value; false for a name it doesn't know.
    bool Expand(const std::string& text, std::string* out) const {
        // Built aside because text and *out may be the same string, as in the constructor, and so
        // that a failure leaves *out untouched. Inserted values are not scanned again.
        std::string result;
        size_t i = 0;
        while (i < text.size()) {
            const size_t open = text.find('%', i);
            if (open == std::string::npos) {
                result += text.substr(i);
                break;
            }
            const size_t close = text.find('%', open + 1);
            // A single "%" without a partner fails the whole text.
            if (close == std::string::npos) return false;
            result += text.substr(i, open - i);
            const auto var = vars_.find(Lower(text.substr(open + 1, close - open - 1)));
            if (var == vars_.end()) return false;
            result += var->second;
            i = close + 1;
        }
        *out = result;
        return true;
    }

private:
    // Keys are in lower case, as Expand looks names up that way.
    std::map<std::string, std::string> vars_;
    std::string profile_;
};

}  // namespace

std::vector<std::string> LocalAppDataCandidates(const std::string& prefixDir,
                                                const std::string& loginName) {
    const RegistryText user =
        RegistryText::Read(prefixDir + "/user.reg", {kUserShellFolders, kShellFolders});
    const RegistryText system = RegistryText::Read(prefixDir + "/system.reg", {kProfileList});
    const Expander expander(system, UserSid(user));

    std::vector<std::string> candidates;
    auto add = [&candidates](const std::string& path) {
        if (!OnDriveC(path)) return;
        // The first occurrence keeps its rank. The comparison is exact, so spellings that differ
        // in case both stay.
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end())
            candidates.push_back(path);
    };
    std::string expanded;
    if (auto v = user.String(kUserShellFolders, kLocalAppData))
        if (expander.Expand(*v, &expanded)) add(expanded);
    if (auto v = user.String(kShellFolders, kLocalAppData)) add(*v);
    if (!expander.Profile().empty()) add(expander.Profile() + "\\AppData\\Local");
    add("C:\\users\\" + loginName + "\\AppData\\Local");
    return candidates;
}

}  // namespace prefixes
