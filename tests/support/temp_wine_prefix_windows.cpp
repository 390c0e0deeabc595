// The Windows form of the test prefix. A Windows program can't be given a drive C: of its
// own, so the tests' fixtures are made on the real one: allowed only inside the throw-away
// Wine prefix of tests/support/run-under-wine (never on a real machine or ~/.wine). While an
// object lives it holds a named mutex, so test processes running at the same time take
// turns. It starts as a fresh prefix would: the program's own folders (the decoder folders
// and the settings folder) are removed first, whatever left them (a program started by a
// test without this object, a test process that was killed); when it ends, everything that
// appeared in the folders the tests use is removed again (links as links, never followed),
// leaving the drive as it was found. A leftover that can't be removed stops the next test
// at its start, naming the path, rather than showing up later as another test's wrong
// result. Paths are the tests' narrow ones (ANSI code page), handed to the wide calls in
// their "\\?\" form so that fixtures past the old 260-character limit can be made and read.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "temp_wine_prefix.h"

namespace {

std::wstring Native(const std::string& path) {
    std::string full = path;
    for (char& c : full)
        if (c == '/') c = '\\';
    if (full.size() >= 2 && full[1] == ':') full = "\\\\?\\" + full;
    std::wstring wide(full.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    return wide;
}

std::string Narrow(const wchar_t* wide) {
    char narrow[MAX_PATH * 2];
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    return n > 0 ? std::string(narrow, n - 1) : std::string();
}

// The folders whose new entries a test may leave behind (drive C: itself included).
std::vector<std::string> WatchedFolders() {
    const std::string user = "C:/users/" + TempWinePrefix::LoginName();
    return {"C:/",
            "C:/users",
            "C:/users/Public",
            user,
            user + "/AppData",
            user + "/AppData/Local",
            // The settings folder itself: a run of the program outside any test's prefix
            // (app.EndsWithoutWindow) leaves it, and a repair's settings file inside it then
            // outlived the test that made it.
            user + "/AppData/Local/sonvira",
            "C:/Program Files",
            "C:/Program Files/Common Files",
            "C:/Program Files (x86)",
            "C:/Program Files (x86)/Common Files"};
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const TempWinePrefix::Entry& entry : TempWinePrefix::List(folder))
        names.insert(entry.name);
    return names;
}

// The host's path of a path, under Wine (which exports the conversion); empty elsewhere.
std::string UnixPathOf(const std::string& path) {
    typedef char*(__cdecl * ToUnix)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                               "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    std::string full = path;
    for (char& c : full)
        if (c == '/') c = '\\';
    std::wstring wide(full.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(full.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    char* unixPath = toUnix(wide.c_str());
    if (!unixPath) return std::string();
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Starts a host program (a Linux path) with arguments: Wine starts a program that isn't a
// Windows one as a host process. The caller watches for its work to be done.
bool RunOnHost(const std::string& program, const std::vector<std::string>& args) {
    std::string command = "Z:" + program;
    for (char& c : command)
        if (c == '/') c = '\\';
    for (const std::string& arg : args) command += " \"" + arg + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Whether the folder that holds `path` lists its last name (a dangling link included).
bool ListsEntry(const std::string& path) {
    const size_t split = path.find_last_of("/\\");
    if (split == std::string::npos) return false;
    const std::string name = path.substr(split + 1);
    for (const TempWinePrefix::Entry& entry : TempWinePrefix::List(path.substr(0, split)))
        if (entry.name == name) return true;
    return false;
}

// A host process's end isn't one Wine can wait for: its work is watched for instead.
template <typename Done>
bool WaitUntil(Done done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        Sleep(10);
    }
    return false;
}

bool HostHasTools() {
    return !UnixPathOf("C:\\").empty() &&
           GetFileAttributesA("Z:\\bin\\ln") != INVALID_FILE_ATTRIBUTES &&
           GetFileAttributesA("Z:\\bin\\rm") != INVALID_FILE_ATTRIBUTES;
}

// The folders the program itself makes on drive C:, which every test must find absent.
std::vector<std::string> ProgramFolders() {
    return {"C:/users/Public/rurez",
            "C:/Program Files/Common Files/rurez",
            "C:/Program Files (x86)/Common Files/rurez",
            "C:/users/" + TempWinePrefix::LoginName() + "/AppData/Local/sonvira"};
}

// Removes path and everything below it; the first entry that can't be removed goes into
// *failure with the system's error code.
bool RemoveTree(const std::string& path, std::string* failure) {
    // Under Wine a host link is removed by the host's rm, which removes links as links:
    // Wine's own calls would remove what a link points to instead.
    if (HostHasTools()) {
        if (!ListsEntry(path)) return true;
        const std::string unixPath = UnixPathOf(path);
        const bool removed = !unixPath.empty() &&
                             RunOnHost("/bin/rm", {"-rf", "--", unixPath}) &&
                             WaitUntil([&] { return !ListsEntry(path); });
        if (!removed && failure->empty()) *failure = path + " (still there after rm -rf)";
        return removed;
    }
    const std::wstring native = Native(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
    bool removed = true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        removed = DeleteFileW(native.c_str()) != FALSE;
    } else {
        bool emptied = true;
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            for (const std::string& name : Names(path))
                emptied = RemoveTree(path + "/" + name, failure) && emptied;
        removed = RemoveDirectoryW(native.c_str()) != FALSE;
        if (!emptied) return false;  // the entry below that stayed is the one to name
    }
    if (!removed && failure->empty())
        *failure = path + " (error " + std::to_string(GetLastError()) + ")";
    return removed;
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

    // Before the watched folders are listed: a folder listed as already there would never
    // be cleaned, and what a test writes into it would reach every test after it.
    std::string failure;
    for (const std::string& folder : ProgramFolders()) RemoveTree(folder, &failure);
    if (!failure.empty()) {
        ReleaseMutex(turn_);
        CloseHandle(turn_);
        throw std::runtime_error("an earlier run left " + failure +
                                 " on drive C:, and it can't be removed");
    }
    for (const std::string& folder : WatchedFolders()) before_[folder] = Names(folder);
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
        for (const std::string& name : Names(*folder)) {
            std::string failure;
            if (!old.count(name) && !RemoveTree(*folder + "/" + name, &failure))
                std::fprintf(stderr, "the test leaves %s behind on drive C:\n", failure.c_str());
        }
    }
    ReleaseMutex(turn_);
    CloseHandle(turn_);
}

std::string TempWinePrefix::DriveC() const { return "C:"; }

std::string TempWinePrefix::HostPath(const std::string& belowDriveC) const {
    return DriveC() + "/" + belowDriveC;
}

void TempWinePrefix::MakeDirs(const std::string& path) {
    for (size_t slash = path.find_first_of("/\\", 3);;
         slash = path.find_first_of("/\\", slash + 1)) {
        CreateDirectoryW(Native(path.substr(0, slash)).c_str(), nullptr);
        if (slash == std::string::npos) break;
    }
}

void TempWinePrefix::WriteFile(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileW(Native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok =
        file != INVALID_HANDLE_VALUE &&
        ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) throw std::runtime_error("cannot write " + path);
}

std::string TempWinePrefix::ReadFile(const std::string& path) {
    HANDLE file = CreateFileW(Native(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string content;
    if (file == INVALID_HANDLE_VALUE) return content;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

bool TempWinePrefix::Exists(const std::string& path) {
    return GetFileAttributesW(Native(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<TempWinePrefix::Entry> TempWinePrefix::List(const std::string& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Native(folder + "/*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::string name = Narrow(data.cFileName);
        if (name == "." || name == "..") continue;
        const DWORD a = data.dwFileAttributes;
        entries.push_back({name,
                           a & FILE_ATTRIBUTE_REPARSE_POINT ? Entry::kLink
                           : a & FILE_ATTRIBUTE_DIRECTORY   ? Entry::kFolder
                                                            : Entry::kFile,
                           ""});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

bool TempWinePrefix::MakeLink(const std::string& target, const std::string& link) {
    if (!HostHasTools()) return false;
    const std::string unixTarget = UnixPathOf(target), unixLink = UnixPathOf(link);
    if (unixTarget.empty() || unixLink.empty()) return false;
    return RunOnHost("/bin/ln", {"-s", "--", unixTarget, unixLink}) &&
           WaitUntil([&] { return ListsEntry(link); });
}

bool TempWinePrefix::CanMakeLinks() { return HostHasTools(); }
