/*
 * Mounts a tmpfs over a folder, created first if needed, and detaches it on destruction if the
 * mount succeeded.
 */
#include "scoped_mount.h"

#include <errno.h>
#include <sys/mount.h>

#include <cstring>

#include "temp_wine_prefix.h"

ScopedTmpfs::ScopedTmpfs(const std::string& folder, const std::string& options) : folder_(folder) {
    TempWinePrefix::MakeDirs(folder);
    std::string data = options;
    unsigned long flags = 0;
    // "ro" is a mount flag, not a tmpfs option.
    if (data == "ro" || data.rfind("ro,", 0) == 0) {
        flags |= MS_RDONLY;
        // "ro,size=512k" leaves "size=512k"; plain "ro" leaves nothing.
        data = data.size() > 2 ? data.substr(3) : std::string();
    }
    if (mount("sonvira-test", folder.c_str(), "tmpfs", flags, data.c_str()) == 0) {
        mounted_ = true;
    } else {
        reason_ = std::string("can't mount a tmpfs here (") + strerror(errno) + ")";
    }
}

ScopedTmpfs::~ScopedTmpfs() {
    // MNT_DETACH lets the unmount go through even while something still uses the folder.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}
