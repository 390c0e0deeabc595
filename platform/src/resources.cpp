// Resources of a module: the ResourceModule table that the build embeds in the executable.
#include "resource_module.h"
#include "windows.h"

namespace {

const ResourceModule kNoResources = {nullptr, 0};

// A module handle is the address of its resource table in disguise; null means the executable's
// own.
const ResourceModule* ModuleOf(HMODULE module) {
    return module ? reinterpret_cast<const ResourceModule*>(module)
                  : reinterpret_cast<const ResourceModule*>(GetModuleHandleW(nullptr));
}

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

bool SameTypeName(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (UpperAscii(*a) != UpperAscii(*b)) return false;
    // The loop stops at the shorter name's end, so this holds only when both end together: "ab"
    // doesn't match "abc".
    return *a == *b;
}

// A resource name or type given as a number: MAKEINTRESOURCE or the text "#123".
bool NumberOf(LPCWSTR name, WORD* number) {
    // Must come first: such a value is a number, not an address, and reading name[0] would fault.
    if (IS_INTRESOURCE(name)) {
        *number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] != L'#' || name[1] == L'\0') return false;
    unsigned long value = 0;
    for (const wchar_t* p = name + 1; *p; ++p) {
        if (*p < L'0' || *p > L'9') return false;
        value = value * 10 + static_cast<unsigned long>(*p - L'0');
        // Checked at each digit so that a long number can't overflow: "#65535" passes, "#65536" is
        // treated as text.
        if (value > 0xFFFF) return false;
    }
    *number = static_cast<WORD>(value);
    return true;
}

bool TypeMatches(const ResourceEntry& entry, LPCWSTR type) {
    WORD number;
    // A numeric type matches only entries that have no type name, and a text type only those that
    // have one.
    if (NumberOf(type, &number)) return !entry.typeName && entry.typeId == number;
    return entry.typeName && SameTypeName(entry.typeName, type);
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    // Any name fails, even the executable's own.
    if (moduleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const ResourceModule* linked = &sonvira_executable_resources;
    // The empty table gives callers a valid handle, so lookups need no null check.
    return ModuleFromResources(linked ? linked : &kNoResources);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    // This also turns away the number 0, which as a pointer is null.
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ResourceModule* resources = ModuleOf(module);
    WORD id = 0;
    bool numbered = NumberOf(name, &id);
    bool typeSeen = false;
    for (size_t i = 0; i < resources->count; ++i) {
        const ResourceEntry& entry = resources->entries[i];
        if (!TypeMatches(entry, type)) continue;
        typeSeen = true;
        // The table holds numbered resources only.
        if (numbered && entry.id == id)
            return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry));
    }
    // A text name always ends here, with the error telling whether its type exists at all.
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    // The handle is the embedded data itself: nothing is allocated, so there is nothing to free.
    return const_cast<unsigned char*>(entry->begin);
}

LPVOID LockResource(HGLOBAL resourceData) { return resourceData; }

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    // end points one past the last byte.
    return static_cast<DWORD>(entry->end - entry->begin);
}
