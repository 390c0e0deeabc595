#include "Payload.h"

#include <minizip/unzip.h>

#include <cstring>

#include "MemorySource.h"
#include "PayloadEntries.h"

namespace {

const WORD kPayloadResourceId = 200;
// Longer stored names can't be a decoder's, and are skipped.
const size_t kMaxStoredName = 1024;

}  // namespace

PayloadBytes FindPayload(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kPayloadResourceId), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!data || size == 0) return PayloadBytes{nullptr, 0};
    return PayloadBytes{data, size};
}

// The match is exact, with case and "/" separators as stored. The pointer leads into records, so
// it holds only while the manifest lives and its list is unchanged.
const PayloadRecord* PayloadManifest::Find(const std::string& storedName) const {
    for (const PayloadRecord& record : records) {
        if (record.name == storedName) return &record;
    }
    return nullptr;
}

PayloadManifest ReadPayloadManifest(const void* data, uint32_t size) {
    PayloadManifest manifest;
    if (!data || size == 0) return manifest;
    // The central directory only: minizip reads the records without touching entry data.
    MemorySource source;
    source.data = static_cast<const unsigned char*>(data);
    source.size = size;
    zlib_filefunc_def functions;
    FillMemoryFunctions(&source, &functions);
    unzFile archive = unzOpen2("payload", &functions);
    if (!archive) return manifest;

    int step = unzGoToFirstFile(archive);
    while (step == UNZ_OK) {
        unz_file_info64 info;
        char name[kMaxStoredName + 1];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;
        if (info.size_filename <= kMaxStoredName) {
            manifest.records.push_back(PayloadRecord{std::string(name, info.size_filename),
                                                     info.uncompressed_size,
                                                     static_cast<uint32_t>(info.crc)});
        }
        step = unzGoToNextFile(archive);
    }
    // A directory that breaks off part-way is no archive to judge files by.
    manifest.readable = step == UNZ_END_OF_LIST_OF_FILE;
    char comment[sizeof kPlaceholderPayloadComment + 1] = {};
    const int length = unzGetGlobalComment(archive, comment, sizeof comment);
    manifest.placeholder = manifest.readable &&
                           length == int(sizeof kPlaceholderPayloadComment - 1) &&
                           std::memcmp(comment, kPlaceholderPayloadComment, length) == 0;
    if (!manifest.readable) manifest.records.clear();
    unzClose(archive);
    return manifest;
}

PayloadManifest ReadPayloadManifest(HMODULE module) {
    const PayloadBytes payload = FindPayload(module);
    return ReadPayloadManifest(payload.data, payload.size);
}

const PayloadManifest& OwnPayloadManifest() {
    static const PayloadManifest manifest = ReadPayloadManifest(GetModuleHandleW(nullptr));
    return manifest;
}

bool IsReplaceableByPlaceholder(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const size_t bannerLength = sizeof kPlaceholderFileBanner - 1;
    char start[sizeof kPlaceholderFileBanner] = {};
    DWORD count = 0;
    const BOOL read = ReadFile(file, start, static_cast<DWORD>(bannerLength), &count, nullptr);
    CloseHandle(file);
    return read && std::memcmp(start, kPlaceholderFileBanner, count) == 0;
}
