// Special folders of the shell. CSIDL_LOCAL_APPDATA is the folder the prefix's own registry
// names for its user (Wine made it for the login it ran as: Proton's "steamuser", a renamed
// login), else C:\users\<login name>\AppData\Local as a new prefix has it; it resolves only
// while that folder exists.
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "ProfileFolders.h"
#include "codepage.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "wine_prefix.h"

struct _ITEMIDLIST {
    char path[MAX_PATH];
};

namespace {

constexpr int kFolderMask = 0x00FF;  // without flags such as CSIDL_FLAG_CREATE
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002);

// The login name as the environment gives it, else the account's name.
std::string LoginName() {
    const char* user = getenv("USER");
    if (user && *user) return user;
    if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
    return "user";
}

// The narrow form of a UTF-8 path, only when code page 936 holds every character of it.
bool ExactNarrow(const std::string& utf8, std::string* narrow) {
    *narrow = platform::Utf8ToCp936Lossy(utf8);
    std::string back;
    return platform::Cp936ToUtf8(*narrow, &back) && back == utf8;
}

}  // namespace

HRESULT SHGetSpecialFolderLocation(HWND /*owner*/, int folder, LPITEMIDLIST* itemList) {
    if (!itemList) return E_INVALIDARG;
    *itemList = nullptr;
    if ((folder & kFolderMask) != CSIDL_LOCAL_APPDATA) return E_INVALIDARG;
    for (const std::string& candidate :
         prefixes::LocalAppDataCandidates(DriveCPrefixHostPath(), LoginName())) {
        std::string path;
        if (!ExactNarrow(candidate, &path) || path.size() >= MAX_PATH) continue;
        if (!PathFileExistsA(path.c_str())) continue;
        auto* list = static_cast<LPITEMIDLIST>(calloc(1, sizeof(ITEMIDLIST)));
        if (!list) return E_OUTOFMEMORY;
        memcpy(list->path, path.c_str(), path.size() + 1);
        *itemList = list;
        return S_OK;
    }
    return kFileNotFound;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST itemList, LPSTR path) {
    if (!itemList || !path) return FALSE;
    size_t length = strnlen(itemList->path, MAX_PATH - 1);
    memcpy(path, itemList->path, length);
    path[length] = '\0';
    return TRUE;
}
