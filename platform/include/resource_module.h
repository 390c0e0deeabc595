// What a module handle stands for here: the table of resources built into an executable.
#pragma once
#include "windows.h"

struct ResourceEntry {
    const wchar_t* typeName;  // a named type such as L"XML", or null for a numeric type
    WORD typeId;              // the numeric type (RT_RCDATA is 10) when typeName is null
    WORD id;
    WORD language;
    const unsigned char* begin;
    const unsigned char* end;
};

struct ResourceModule {
    const ResourceEntry* entries;
    size_t count;
};

// The table generated from the executable's resource list; a program that links no
// resources has none, and GetModuleHandleW(nullptr) then answers a module without any.
extern const ResourceModule sonvira_executable_resources __attribute__((weak));

inline HMODULE ModuleFromResources(const ResourceModule* module) {
    return reinterpret_cast<HMODULE>(const_cast<ResourceModule*>(module));
}
