// A throw-away Wine prefix for a test: made under the system's temporary folder, pointed to
// by WINEPREFIX (and HOME, so nothing can reach the developer's own ~/.wine) while the
// object lives, then removed without following any link. On Windows, where a program can't
// be given a drive of its own, it stands for drive C: of the throw-away prefix the test
// runs in (temp_wine_prefix_windows.cpp).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class TempWinePrefix {
public:
    TempWinePrefix();
    ~TempWinePrefix();
    TempWinePrefix(const TempWinePrefix&) = delete;
    TempWinePrefix& operator=(const TempWinePrefix&) = delete;

    // The prefix folder and its drive_c, as Linux paths. On Windows: "C:/users", the part
    // of the drive that holds the decoder and settings folders, and "C:".
    const std::string& Root() const { return root_; }
    std::string DriveC() const;
    // A path below drive_c, for example HostPath("users/Public/rurez"), as the test's own
    // system names it.
    std::string HostPath(const std::string& belowDriveC) const;

    // The login name the layer uses for the user's folders: USER, else the account's name.
    static std::string LoginName();

    // Helpers for building fixtures on the Linux side (on Windows, any length of path).
    static void MakeDirs(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& content);
    static std::string ReadFile(const std::string& path);
    static bool Exists(const std::string& path);  // lstat: a dangling link exists too

    // The entries of a folder, links not followed (no targets on Windows).
    struct Entry {
        std::string name;
        enum Kind { kFile, kFolder, kLink } kind;
        std::string linkTarget;
    };
    static std::vector<Entry> List(const std::string& folder);

    // A symbolic link at `link` to `target`, made on the host (on Windows: by the host's own
    // ln, which a program under Wine can start; false where there is none).
    static bool MakeLink(const std::string& target, const std::string& link);
    static bool CanMakeLinks();

private:
    std::string root_;
#ifdef _WIN32
    void* turn_ = nullptr;  // the mutex that lets one test at a time use drive C:
    std::map<std::string, std::set<std::string>> before_;  // watched folders' entries
#else
    std::string oldPrefix_, oldHome_;
    bool hadPrefix_ = false, hadHome_ = false;
#endif
};
