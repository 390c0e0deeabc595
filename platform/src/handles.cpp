/*
 * Keeps a mutex-guarded table from handle values to shared objects, the handle being the object's
 * own address. Lookup hands out a shared reference once the kind matches, so unregistering drops
 * the table's reference alone and the object lives until its last holder lets go.
 */
#include "handles.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

std::mutex tableMutex;
std::unordered_map<HANDLE, std::shared_ptr<HandleObject>>& Table() {
    // Allocated once and not destroyed, so a handle call made during static destruction still
    // finds a table.
    static auto* table = new std::unordered_map<HANDLE, std::shared_ptr<HandleObject>>();
    return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object) {
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> lock(tableMutex);
    Table()[handle] = std::move(object);
    return handle;
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle, HandleObject::Kind kind) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(handle);
    if (it == Table().end() || it->second->kind != kind) return nullptr;
    return it->second;
}

bool UnregisterHandle(HANDLE handle, HandleObject::Kind kind) {
    std::shared_ptr<HandleObject> object;  // released after the lock
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = Table().find(handle);
    if (it == Table().end() || it->second->kind != kind) return false;
    object = std::move(it->second);
    Table().erase(it);
    return true;
}

}  // namespace platform
