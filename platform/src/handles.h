// The objects behind HANDLE values. Every handle the layer gives out is registered, so a
// stale, foreign or doubled handle is refused with ERROR_INVALID_HANDLE instead of being
// dereferenced.
#pragma once

#include <memory>

#include "windows.h"

namespace platform {

struct HandleObject {
    enum class Kind { kFile, kFind };
    explicit HandleObject(Kind k) : kind(k) {}
    virtual ~HandleObject() = default;
    const Kind kind;
};

HANDLE RegisterHandle(std::unique_ptr<HandleObject> object);
// The live object of `handle` if it is of `kind`, else null.
HandleObject* LookupHandle(HANDLE handle, HandleObject::Kind kind);
// Takes the object out of the table; null when the handle is not live or of another kind.
std::unique_ptr<HandleObject> UnregisterHandle(HANDLE handle, HandleObject::Kind kind);

template <typename T>
T* Lookup(HANDLE handle) {
    return static_cast<T*>(LookupHandle(handle, T::kKind));
}

}  // namespace platform
