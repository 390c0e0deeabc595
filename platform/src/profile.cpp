// Profile (INI) files: GetPrivateProfileStringA and WritePrivateProfileStringA check their
// arguments, find the file (a bare file name lives in the Windows folder, as on Windows)
// and hand its bytes to ProfileText. A profile file that is a link is neither read nor
// written; a write replaces the file whole (see profile_store.h).
#include <sys/stat.h>

#include <mutex>
#include <string>

#include "host_path.h"
#include "profile_store.h"
#include "profile_text.h"
#include "windows.h"

namespace platform {
namespace {

std::mutex writeMutex;  // one read-modify-write at a time within the process

std::string ProfileLocation(const char* fileName) {
    std::string name = fileName;
    if (name.find_first_of("\\/:") == std::string::npos) return "C:\\windows\\" + name;
    return name;
}

}  // namespace
}  // namespace platform

using namespace platform;

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultValue,
                               LPSTR returnedString, DWORD size, LPCSTR fileName) {
    if (!returnedString || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string content;
    DWORD error = ERROR_INVALID_PARAMETER;
    if (fileName) {
        Located at;
        error = Locate(ProfileLocation(fileName).c_str(), Walk::kRead, &at);
        if (!error) error = ReadProfileFile(at, &content);
    }
    SetLastError(error ? error : ERROR_SUCCESS);
    return ProfileText(std::move(content))
        .Read(appName, keyName, defaultValue, returnedString, size);
}

BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR value, LPCSTR fileName) {
    if (!appName || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(writeMutex);
    Located at;
    DWORD error = Locate(ProfileLocation(fileName).c_str(), Walk::kChange, &at);
    if (!error && at.name.empty()) error = ERROR_ACCESS_DENIED;
    if (!error && at.exists && (!S_ISREG(at.st.st_mode) || !(at.st.st_mode & S_IWUSR)))
        error = ERROR_ACCESS_DENIED;  // a link, a folder, a device or a read-only file
    std::string content;
    if (!error && at.exists) error = ReadProfileFile(at, &content);
    if (!error) {
        RemoveProfileLeftovers(at.folder.get());
        std::string edited = ProfileText(content).Edited(appName, keyName, value);
        if (edited != content || (!at.exists && keyName && value))
            error = ReplaceProfileFile(at, edited);
    }
    SetLastError(error ? error : ERROR_SUCCESS);
    return error ? FALSE : TRUE;
}
