// The Linux form of the test prefix: a Wine prefix of its own under the temporary folder.
#include "temp_wine_prefix.h"

#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    // Make read-only folders writable again so their entries can go.
    chmod(path, 0700);
    return remove(path);
}

}  // namespace

std::string TempWinePrefix::LoginName() {
    const char* user = getenv("USER");
    if (user && *user) return user;
    if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
    return "user";
}

TempWinePrefix::TempWinePrefix() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonvira-prefix-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    root_ = buffer.data();

    // The folders a new Wine prefix has that Sonvira relies on.
    MakeDirs(DriveC() + "/users/Public");
    MakeDirs(DriveC() + "/users/" + LoginName() + "/AppData/Local");
    MakeDirs(DriveC() + "/Program Files/Common Files");
    MakeDirs(DriveC() + "/Program Files (x86)/Common Files");

    if (const char* old = getenv("WINEPREFIX")) {
        hadPrefix_ = true;
        oldPrefix_ = old;
    }
    if (const char* old = getenv("HOME")) {
        hadHome_ = true;
        oldHome_ = old;
    }
    setenv("WINEPREFIX", root_.c_str(), 1);
    setenv("HOME", root_.c_str(), 1);
}

TempWinePrefix::~TempWinePrefix() {
    if (hadPrefix_)
        setenv("WINEPREFIX", oldPrefix_.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    if (hadHome_)
        setenv("HOME", oldHome_.c_str(), 1);
    else
        unsetenv("HOME");
    // Depth first, links removed as links.
    chmod(root_.c_str(), 0700);
    nftw(root_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempWinePrefix::DriveC() const { return root_ + "/drive_c"; }

void TempWinePrefix::MakeDirs(const std::string& path) {
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

bool TempWinePrefix::Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}
