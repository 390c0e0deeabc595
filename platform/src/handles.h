// The objects behind HANDLE values. Every handle the layer gives out is registered, so a
// stale, foreign or doubled handle is refused with ERROR_INVALID_HANDLE instead of being
// dereferenced. A call in progress keeps its object alive even if another thread closes the
// handle meanwhile.
#pragma once

#include <memory>

#include "windows.h"

namespace platform {

struct HandleObject {
    enum class Kind { kFile, kFind, kStream, kEntry };
    explicit HandleObject(Kind k) : kind(k) {}
    virtual ~HandleObject() = default;
    const Kind kind;
};

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object);
// The live object of `handle` if it is of `kind`, else null.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle, HandleObject::Kind kind);
// Takes the object out of the table; false when the handle is not live or of another kind.
bool UnregisterHandle(HANDLE handle, HandleObject::Kind kind);

template <typename T>
std::shared_ptr<T> Lookup(HANDLE handle) {
    return std::static_pointer_cast<T>(LookupHandle(handle, T::kKind));
}

}  // namespace platform
