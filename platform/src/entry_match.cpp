/*
 * Finds the entry of an open folder that a requested name stands for. MatchEntry tries the exact
 * spelling first and reads the listing only when that fails, first for a name that differs in
 * case, then for an alias. A match in another spelling is kept per thread under the folder's
 * device, inode and folded name, and RememberedMatch answers from there while the folder's times
 * stand still. A name without a match comes back unchanged, so the result doesn't prove that the
 * entry exists.
 */
#include "entry_match.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "casefold.h"
#include "windows_names.h"

namespace platform {
namespace {

// A folder as it was when a match was made: any change to its entries moves its times.
struct FolderState {
    dev_t device;
    ino_t inode;
    struct timespec modified, changed;
};

// The change time matters too: it moves even when a program sets the modification time back.
bool SameState(const FolderState& a, const FolderState& b) {
    return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
}

struct Remembered {
    FolderState state;
    std::string name;
};

// Per thread, so that no lock is needed; small, because few folders are spelled wrongly.
thread_local std::map<std::tuple<dev_t, ino_t, std::u32string>, Remembered> remembered;
thread_local std::set<std::u32string> rememberedNames;  // the folded names remembered
constexpr size_t kMaxRemembered = 64;

// With `valid` false only an alias can match. Of several names that fold alike the bytewise
// smallest wins, whatever order readdir gives: "readme" finds "README" before "Readme".
std::string ReadListing(int folder, const std::string& wanted, bool valid) {
    // A descriptor of its own, because closedir closes it; the caller's `folder` stays open.
    int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return wanted;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return wanted;
    }
    const bool alias = LooksLikeAlias(wanted);
    std::vector<std::string> names;
    const std::u32string target = FoldName(wanted);
    std::string best;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (valid && (!found || name < best) && FoldName(name) == target &&
            IsValidWindowsName(name)) {
            best = name;
            found = true;
        }
        if (alias) names.push_back(std::move(name));
    }
    closedir(dir);
    if (found) return best;
    if (alias) {
        std::string aliased = FolderAliases(names).NameOf(wanted);
        if (!aliased.empty()) return aliased;
    }
    return wanted;
}

}  // namespace

// Whole seconds are compared, so 10.9 to 12.0 counts as settled after 1.1 s. A folder changed more
// recently could change again within the same timestamp, unnoticed by SameState.
bool SettledSince(const struct timespec& time) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - time.tv_sec >= 2;
}

bool RememberedMatch(int folder, const std::string& wanted, std::string* name) {
    if (remembered.empty()) return false;
    const std::u32string folded = FoldName(wanted);
    if (!rememberedNames.count(folded)) return false;  // no folder to ask about
    struct stat st;
    if (fstat(folder, &st) != 0) return false;
    auto hit = remembered.find(std::make_tuple(st.st_dev, st.st_ino, folded));
    if (hit == remembered.end() ||
        !SameState(hit->second.state, FolderState{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}))
        return false;
    *name = hit->second.name;
    return true;
}

std::string MatchByListing(int folder, const std::string& wanted) {
    const bool valid = IsValidWindowsName(wanted);
    struct stat st;
    if (!valid || fstat(folder, &st) != 0) return ReadListing(folder, wanted, valid);
    // Read after the fstat: a change in between leaves the older times in the record, which then
    // fails to match later.
    std::string name = ReadListing(folder, wanted, valid);
    if (name != wanted && IsValidWindowsName(name) && SettledSince(st.st_mtim) &&
        SettledSince(st.st_ctim)) {
        // Both go together, since one folded name may serve several folders.
        if (remembered.size() >= kMaxRemembered) {
            remembered.clear();
            rememberedNames.clear();
        }
        const std::u32string folded = FoldName(wanted);
        remembered[std::make_tuple(st.st_dev, st.st_ino, folded)] =
            Remembered{FolderState{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}, name};
        rememberedNames.insert(folded);
    }
    return name;
}

std::string MatchAlias(int folder, const std::string& wanted) {
    return LooksLikeAlias(wanted) ? ReadListing(folder, wanted, false) : wanted;
}

std::string MatchEntry(int folder, const std::string& wanted) {
    struct stat st;
    // Not following links lets a dangling link count as present.
    if (IsValidWindowsName(wanted) &&
        fstatat(folder, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return wanted;
    return MatchByListing(folder, wanted);
}

}  // namespace platform
