/*
 * Opens the path once and judges the open descriptor, not the name, so the type, the size and the
 * bytes read all belong to one file. The two predicates instead ask about the name and tell only
 * how it stood at the call.
 */
#include "HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prefixes {

bool ReadHostFile(const std::string& path, size_t maxBytes, std::string* text) {
    text->clear();
    // O_NONBLOCK: a FIFO in a file's place must not hang the program in open().
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<unsigned long long>(st.st_size) <= maxBytes;
    if (ok) {
        text->reserve(static_cast<size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            // fstat's size is only a first bound: a file that grows during the loop is stopped
            // here, before text can pass maxBytes.
            if (n < 0 || text->size() + static_cast<size_t>(n) > maxBytes) {
                ok = false;
                break;
            }
            text->append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    if (!ok) text->clear();
    return ok;
}

bool IsHostFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsHostFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace prefixes
