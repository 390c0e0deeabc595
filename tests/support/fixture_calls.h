// The few POSIX calls the tests use to build and inspect their fixtures, with Windows forms
// for the cross-built test programs, which run under Wine. Wine 8's CreateSymbolicLinkA
// reports success and makes nothing, so links are made on the host, as a user's prefix holds
// them (TempWinePrefix::MakeLink); where no host is there to make them, tests of link
// handling skip with SKIP_WITHOUT_LINKS().
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "temp_wine_prefix.h"

#ifdef _WIN32

#define SKIP_WITHOUT_LINKS()            \
    if (!TempWinePrefix::CanMakeLinks()) \
    GTEST_SKIP() << "no host to make symbolic links on (Windows itself, not Wine)"

inline int setenv(const char* name, const char* value, int /*overwrite*/) {
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// stat, which sees no links here; the C runtime's stat refuses a trailing separator.
inline int lstat(const char* path, struct stat* st) {
    std::string plain = path;
    while (plain.size() > 3 && (plain.back() == '/' || plain.back() == '\\')) plain.pop_back();
    return stat(plain.c_str(), st);
}

inline int symlink(const char* target, const char* link) {
    return TempWinePrefix::MakeLink(target, link) ? 0 : -1;
}

#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif

#else

#include <unistd.h>

#define SKIP_WITHOUT_LINKS() static_cast<void>(0)

#endif
