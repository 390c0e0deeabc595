/*
 * Makes the given folder absolute, drops trailing slashes and stores it in WINEPREFIX, so a later
 * change of working directory doesn't alter its meaning.
 */
#include "prefix_option.h"

#include <stdlib.h>
#include <unistd.h>

#include "command_line.h"

bool UseWinePrefix(const std::wstring& dir) {
    std::string path = platform::WideToHost(dir);
    if (path.empty()) return false;
    if (path[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        path = std::string(cwd) + "/" + path;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return setenv("WINEPREFIX", path.c_str(), 1) == 0;
}
