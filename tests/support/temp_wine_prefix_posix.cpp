// The Linux form of the test prefix: a Wine prefix of its own under the temporary folder.
#include "temp_wine_prefix.h"

#include <dirent.h>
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

// Called by nftw for each entry. remove() unlinks a file or a link and deletes a folder only once
// it is empty; a nonzero return ends the walk.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    // Make read-only folders writable again so their entries can go.
    chmod(path, 0700);
    return remove(path);
}

}  // namespace

// An empty USER counts as unset. The account is looked up by effective user id, and "user" stands
// in when it has no passwd entry.
std::string TempWinePrefix::LoginName() {
    const char* user = getenv("USER");
    if (user && *user) return user;
    if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
    return "user";
}

TempWinePrefix::TempWinePrefix() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonvira-prefix-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer ending
    // in a null byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    root_ = buffer.data();

    // The folders a new Wine prefix has that Sonvira relies on.
    MakeDirs(DriveC() + "/users/Public");
    MakeDirs(DriveC() + "/users/" + LoginName() + "/AppData/Local");
    MakeDirs(DriveC() + "/Program Files/Common Files");
    MakeDirs(DriveC() + "/Program Files (x86)/Common Files");

    // Copied before setenv replaces the values; the flags keep "was unset" apart from "was set but
    // empty", so the destructor can bring back either.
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
    // FTW_DEPTH hands over a folder after its contents, so it is empty when its turn comes;
    // FTW_PHYS reports links instead of walking into their targets.
    nftw(root_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempWinePrefix::DriveC() const { return root_ + "/drive_c"; }

// Builds the path one part at a time: "/tmp/a//b" makes /tmp, /tmp/a and /tmp/a/b, the empty part
// being skipped. Without a leading slash the path stays relative.
void TempWinePrefix::MakeDirs(const std::string& path) {
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        // The result is ignored because the upper folders usually exist already.
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

bool TempWinePrefix::Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string TempWinePrefix::HostPath(const std::string& belowDriveC) const {
    return DriveC() + "/" + belowDriveC;
}

void TempWinePrefix::WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << content;
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string TempWinePrefix::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A folder that can't be opened gives an empty list; entries come in readdir's order, unsorted.
std::vector<TempWinePrefix::Entry> TempWinePrefix::List(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        Entry entry{name,
                    S_ISLNK(st.st_mode)   ? Entry::kLink
                    : S_ISDIR(st.st_mode) ? Entry::kFolder
                                          : Entry::kFile,
                    ""};
        if (entry.kind == Entry::kLink) {
            char target[4096];
            // readlink adds no null byte, so the length comes from n; a failure (-1) leaves the
            // target empty.
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            entry.linkTarget.assign(target, n > 0 ? n : 0);
        }
        entries.push_back(entry);
    }
    closedir(dir);
    return entries;
}

// The target is stored as given and need not exist; an existing entry at link makes this false.
bool TempWinePrefix::MakeLink(const std::string& target, const std::string& link) {
    return symlink(target.c_str(), link.c_str()) == 0;
}

bool TempWinePrefix::CanMakeLinks() { return true; }
