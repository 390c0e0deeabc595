// The few POSIX calls the tests use to build and inspect their fixtures, with Windows forms
// for the cross-built test programs, which run under Wine. Windows has no form of symbolic
// links a test can rely on (Wine 8's CreateSymbolicLinkA reports success and makes nothing),
// so tests of link handling skip there with SKIP_WITHOUT_LINKS().
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32

#define SKIP_WITHOUT_LINKS() \
    GTEST_SKIP() << "no symbolic links to set up on Windows (Wine 8 makes none)"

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

// Never reached: the tests that make links skip first.
inline int symlink(const char*, const char*) { return -1; }

#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif

#else

#include <unistd.h>

#define SKIP_WITHOUT_LINKS() static_cast<void>(0)

#endif
