/*
 * Maps files read-only and remembers the result by path under one lock, failures included, so a
 * path is tried once and its mapping is never released.
 */
#include "mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace toolkit {

Bytes MappedFile(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, Bytes> mapped;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = mapped.find(path);
    if (it != mapped.end()) return it->second;
    Bytes bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* data =
            mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED)
            bytes = {static_cast<const unsigned char*>(data), static_cast<size_t>(info.st_size)};
    }
    // The mapping stays valid after its descriptor is closed, so no descriptor is held per file.
    if (fd >= 0) close(fd);
    mapped[path] = bytes;
    return bytes;
}

}  // namespace toolkit
