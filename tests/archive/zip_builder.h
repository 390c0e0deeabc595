// Builds ZIP archives byte by byte for the tests, so that every field can be set or made to
// lie: names, methods, flags, hosts, attributes, times, extra fields, encryption, CRCs and
// sizes in either header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    std::string data;     // the content before compression
    uint16_t method = 8;  // 8 deflates data; any other value stores data as it is
    uint16_t flags = 0;
    uint8_t host = 0;  // high byte of "version made by"
    uint32_t external = 0x20;
    uint16_t dosDate = (40 << 9) | (6 << 5) | 15;    // 2020-06-15
    uint16_t dosTime = (10 << 11) | (20 << 5) | 15;  // 10:20:30
    std::string localExtra, centralExtra;
    std::optional<std::string> password;   // traditional encryption; sets flag bit 0
    std::optional<uint32_t> crc;           // declared CRC-32 (both headers)
    std::optional<uint32_t> declaredSize;  // declared uncompressed size (both headers)
    std::function<void(std::string& localHeader)> damageLocal;  // edits the 30+n+m bytes
};

// Little-endian fields, appended to out or written over the four bytes at offset.
void Put16(std::string& out, uint32_t v);
void Put32(std::string& out, uint32_t v);
void Put64(std::string& out, uint64_t v);
void Patch32(std::string& zip, size_t offset, uint32_t v);

ZipEntry FileEntry(const std::string& name, const std::string& data);
ZipEntry FolderEntry(const std::string& name);

// An Info-ZIP "UT" block with the given flags and values (seconds since 1970, UTC).
std::string UtBlock(uint8_t flags, const std::vector<int32_t>& values);

std::string BuildZip(const std::vector<ZipEntry>& entries);

// Offset of the n-th central directory header in a built archive.
size_t CentralHeaderOffset(const std::string& zip, int n);

// The payload's entries in archive order, as stored.
extern const char* const kPayloadEntryNames[14];
