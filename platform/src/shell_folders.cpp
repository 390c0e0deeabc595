// Special folders of the shell. CSIDL_LOCAL_APPDATA is C:\users\<login name>\AppData\Local,
// as Wine lays a prefix out; it resolves only while that folder exists.
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "codepage.h"
#include "shlobj.h"
#include "shlwapi.h"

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

}  // namespace

HRESULT SHGetSpecialFolderLocation(HWND /*owner*/, int folder, LPITEMIDLIST* itemList) {
    if (!itemList) return E_INVALIDARG;
    *itemList = nullptr;
    if ((folder & kFolderMask) != CSIDL_LOCAL_APPDATA) return E_INVALIDARG;
    std::string path = "C:\\users\\" + platform::Utf8ToCp936Lossy(LoginName()) + "\\AppData\\Local";
    if (path.size() >= MAX_PATH) return E_FAIL;
    if (!PathFileExistsA(path.c_str())) return kFileNotFound;
    auto* list = static_cast<LPITEMIDLIST>(calloc(1, sizeof(ITEMIDLIST)));
    if (!list) return E_OUTOFMEMORY;
    memcpy(list->path, path.c_str(), path.size() + 1);
    *itemList = list;
    return S_OK;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST itemList, LPSTR path) {
    if (!itemList || !path) return FALSE;
    size_t length = strnlen(itemList->path, MAX_PATH - 1);
    memcpy(path, itemList->path, length);
    path[length] = '\0';
    return TRUE;
}
