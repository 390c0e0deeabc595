// A small tmpfs mounted over a folder for the life of the object: a read-only folder that
// holds for root too, or a disk that fills up. Needs the right to mount (root with
// CAP_SYS_ADMIN); where that is missing, Mounted() is false and Reason() says why.
#pragma once

#include <string>

class ScopedTmpfs {
public:
    // options as mount(8) takes them for tmpfs, for example "ro" or "size=512k".
    ScopedTmpfs(const std::string& folder, const std::string& options);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string reason_;
};
