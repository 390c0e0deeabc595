// Windows has no tmpfs to mount over a folder, and a program under Wine can't mount on the
// host: the cases that need one skip there and say why.
#include "scoped_mount.h"

#include "temp_wine_prefix.h"

ScopedTmpfs::ScopedTmpfs(const std::string& folder, const std::string&) : folder_(folder) {
    TempWinePrefix::MakeDirs(folder);
    reason_ = "a tmpfs mount is a Linux fixture; Windows has no call that makes one";
}

ScopedTmpfs::~ScopedTmpfs() {}
