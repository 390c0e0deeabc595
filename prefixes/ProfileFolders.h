// The user's folders in a Wine prefix, as the prefix's own registry names them: Wine makes
// them for the login it was run as (Proton's "steamuser", a login since renamed, older or
// localised folder names), which need not be the login running this program now.
#pragma once

#include <string>
#include <vector>

namespace prefixes {

// The user's local application data folder (CSIDL_LOCAL_APPDATA) in the prefix folder
// prefixDir: Windows paths on drive C: in UTF-8, best first, without duplicates:
//   1. user.reg's User Shell Folders "Local AppData", its %USERPROFILE% and the like
//      expanded from system.reg's profile list for the user of user.reg;
//   2. user.reg's Shell Folders "Local AppData";
//   3. the profile list's folder of that user, then "\AppData\Local";
//   4. C:\users\<loginName>\AppData\Local, as for a prefix without a usable registry.
// A value that doesn't name a path on drive C: is passed over.
std::vector<std::string> LocalAppDataCandidates(const std::string& prefixDir,
                                                const std::string& loginName);

}  // namespace prefixes
