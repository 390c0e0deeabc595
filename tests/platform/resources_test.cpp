// Resources embedded from this folder's fixtures/resources.list.
#include <gtest/gtest.h>

#include <string>

#include "resource_module.h"
#include "temp_wine_prefix.h"
#include "windows.h"

namespace {

// Looks resources up through the Win32 calls and compares what comes back with the fixture files
// read straight from disk. A handle from FindResourceW is turned into a string by loading and
// locking it and taking the length from SizeofResource, so zero bytes inside binary content are
// kept. Lookups that must fail are checked for their null or zero result and, for two of them, the
// error code left behind.
std::string Bytes(HMODULE module, HRSRC resource) {
    HGLOBAL loaded = LoadResource(module, resource);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return std::string(data, SizeofResource(module, resource));
}

TEST(ResourcesTest, FindsByNamedTypeNumericTypeAndId) {
    HMODULE module = GetModuleHandleW(nullptr);
    ASSERT_EQ(module, ModuleFromResources(&sonvira_executable_resources));
    const std::string layout = TempWinePrefix::ReadFile(FIXTURES_DIR "/layout.xml");
    const std::string payload = TempWinePrefix::ReadFile(FIXTURES_DIR "/payload.bin");
    // An empty payload would let a resource of size zero pass the comparison below.
    ASSERT_FALSE(payload.empty());

    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        const std::string* content;
    } cases[] = {
        {MAKEINTRESOURCEW(133), L"XML", &layout},
        {MAKEINTRESOURCEW(133), L"xMl", &layout},
        {L"#133", L"XML", &layout},
        {MAKEINTRESOURCEW(200), RT_RCDATA, &payload},
        {MAKEINTRESOURCEW(200), L"#10", &payload},
        {MAKEINTRESOURCEW(7), L"png", &layout},
    };
    for (const auto& c : cases) {
        // A null module has to reach the same resources as the executable's own handle, so every
        // case runs twice.
        for (HMODULE m : {module, static_cast<HMODULE>(nullptr)}) {
            HRSRC found = FindResourceW(m, c.name, c.type);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(Bytes(m, found), *c.content);
        }
    }
}

TEST(ResourcesTest, MissingResourcesFailWithTheirCodes) {
    HMODULE module = GetModuleHandleW(nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(201), RT_RCDATA), nullptr);
    // RT_RCDATA exists here, since 200 is stored under it, so the name is what's missing. The
    // unknown type in the next lookup gives the type's code instead.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(133), L"XMLX"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(133), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(module, L"layout", L"XML"), nullptr);
    EXPECT_EQ(FindResourceW(module, nullptr, L"XML"), nullptr);
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
    EXPECT_EQ(GetModuleHandleW(L"other.dll"), nullptr);
}

}  // namespace
