// The Windows form of the test prefix. A Windows program can't be given a drive C: of its
// own, so the tests' fixtures are made on the real one: allowed only inside the throw-away
// Wine prefix of tests/support/run-under-wine (never on a real machine or ~/.wine). While an
// object lives it holds a named mutex, so test processes running at the same time take
// turns; when it ends, everything that appeared in the folders the tests use is
// removed again (links as links, never followed), leaving the drive as it was found.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "temp_wine_prefix.h"

namespace {

// The folders whose new entries a test may leave behind (drive C: itself included).
std::vector<std::string> WatchedFolders() {
    const std::string user = "C:/users/" + TempWinePrefix::LoginName();
    return {"C:/", "C:/users/Public", user, user + "/AppData", user + "/AppData/Local",
            "C:/Program Files", "C:/Program Files/Common Files", "C:/Program Files (x86)",
            "C:/Program Files (x86)/Common Files"};
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "/*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

void RemoveTree(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        for (const std::string& name : Entries(path)) RemoveTree(path + "/" + name);
    RemoveDirectoryA(path.c_str());
}

}  // namespace

std::string TempWinePrefix::LoginName() {
    char name[256];
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? name : "user";
}

TempWinePrefix::TempWinePrefix() {
    const char* prefix = std::getenv("SONVIRA_THROWAWAY_PREFIX");
    if (!prefix || !*prefix)
        throw std::runtime_error(
            "these tests change drive C: and run only in the throw-away prefix of "
            "tests/support/run-under-wine");
    root_ = "C:/users";

    turn_ = CreateMutexA(nullptr, FALSE, "Local\\sonvira-test-prefix");
    if (!turn_) throw std::runtime_error("CreateMutexA failed");
    WaitForSingleObject(turn_, INFINITE);  // an abandoned turn is ours too

    for (const std::string& folder : WatchedFolders()) before_[folder] = Entries(folder);
    MakeDirs(DriveC() + "/users/Public");
    MakeDirs(DriveC() + "/users/" + LoginName() + "/AppData/Local");
    MakeDirs(DriveC() + "/Program Files/Common Files");
    MakeDirs(DriveC() + "/Program Files (x86)/Common Files");
}

TempWinePrefix::~TempWinePrefix() {
    // Deepest folders first, so a folder the test made is removed as one tree.
    const std::vector<std::string> folders = WatchedFolders();
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        const std::set<std::string>& old = before_[*folder];
        for (const std::string& name : Entries(*folder))
            if (!old.count(name)) RemoveTree(*folder + "/" + name);
    }
    ReleaseMutex(turn_);
    CloseHandle(turn_);
}

std::string TempWinePrefix::DriveC() const { return "C:"; }

void TempWinePrefix::MakeDirs(const std::string& path) {
    for (size_t slash = path.find_first_of("/\\", 3); ; slash = path.find_first_of("/\\", slash + 1)) {
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::string::npos) break;
    }
}

bool TempWinePrefix::Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
