// The payload archive the executable carries (RCDATA 200), and what its records say about
// each entry: detection judges the files on disk against these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

struct PayloadBytes {
    const void* data;  // null when the resource is missing, can't be loaded or is empty
    uint32_t size;
};

// The payload's bytes among module's resources, left where the resource loader keeps them.
PayloadBytes FindPayload(HMODULE module);

// One entry of the archive's central directory, as stored.
struct PayloadRecord {
    std::string name;  // "Rpl/Codecs/cook.dll"; a folder entry ends in "/"
    uint64_t size;     // uncompressed size
    uint32_t crc;      // CRC-32 of the uncompressed data
};

// All of the archive's records, read in one pass when it is built; keep it rather than
// read it again.
struct PayloadManifest {
    bool readable = false;  // false: no payload, or one that isn't a readable ZIP archive
    // The archive says that it carries the build's placeholder decoders, not real ones: its
    // comment is the placeholder marker (payload/CMakeLists.txt).
    bool placeholder = false;
    std::vector<PayloadRecord> records;

    // The record stored under exactly this name, or null.
    const PayloadRecord* Find(const std::string& storedName) const;
};

PayloadManifest ReadPayloadManifest(const void* data, uint32_t size);

// Whether the file at path may be replaced by a placeholder build: it is empty, or what it
// holds starts as a placeholder does (a placeholder, cut short or whole). A file that can't
// be read is not. A real decoder is never one.
bool IsReplaceableByPlaceholder(const std::string& path);
PayloadManifest ReadPayloadManifest(HMODULE module);
// The manifest of the running executable's own payload, read on first use and kept for the
// life of the process. Safe from any thread.
const PayloadManifest& OwnPayloadManifest();
