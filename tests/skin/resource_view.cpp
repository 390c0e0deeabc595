/*
 * Gives the tests a view of the running program's own resources: their bytes, uncopied, and their
 * language. The bytes come through the Win32 resource calls on every system, while the language is
 * enumerated from the module on Windows and looked up in the embedded table elsewhere.
 * ReadPngHeader then decodes image bytes obtained this way.
 */
#include "resource_view.h"

#include <cstring>
#include <cwchar>

#ifndef _WIN32
#include "resource_module.h"
#endif

ResourceBytes LoadOwnResource(LPCWSTR type, int number) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(module, found)};
}

#ifdef _WIN32
namespace {
BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<int*>(found) = language;
    // Ends the enumeration after the first language.
    return FALSE;
}
}  // namespace

int ResourceLanguage(LPCWSTR type, int number) {
    // Stays -1 if the callback never runs.
    int language = -1;
    EnumResourceLanguagesW(GetModuleHandleW(nullptr), type, MAKEINTRESOURCEW(number), FirstLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
    return language;
}
#else
int ResourceLanguage(LPCWSTR type, int number) {
    const ResourceModule& table = sonvira_executable_resources;
    for (size_t i = 0; i < table.count; ++i) {
        const ResourceEntry& e = table.entries[i];
        // A numeric type is an integer carried in the pointer, so it is compared as a number and
        // never dereferenced.
        const bool sameType = IS_INTRESOURCE(type)
                                  ? !e.typeName && e.typeId == reinterpret_cast<ULONG_PTR>(type)
                                  : e.typeName && std::wcscmp(e.typeName, type) == 0;
        if (sameType && e.id == number) return e.language;
    }
    return -1;
}
#endif

PngHeader ReadPngHeader(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngHeader h;
    // 33 bytes cover the signature (8) and the whole IHDR chunk (4 + 4 + 13 + 4).
    if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4))
        return h;
    h.ok = true;
    h.width = Be32(data + 16);
    h.height = Be32(data + 20);
    h.bitDepth = data[24];
    h.colourType = data[25];
    return h;
}
