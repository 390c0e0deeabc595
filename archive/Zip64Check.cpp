#include "Zip64Check.h"

#include <cstring>

namespace {

const uint32_t kMarker16 = 0xffff;
const uint32_t kMarker32 = 0xffffffff;
// How far back from the end minizip searches for the end record and the ZIP64 locator.
const uint64_t kTailSearch = 0xffff;
const uint64_t kEndRecordSize = 22, kCentralHeaderSize = 46, kLocalHeaderSize = 30;
const uint32_t kZip64ExtraId = 0x0001;

bool SignatureAt(const unsigned char* p, const char* signature) {
    return memcmp(p, signature, 4) == 0;
}

// The bytes [offset, offset + count) that lie inside the block; count is cut at its end.
const unsigned char* BytesUpTo(const MemorySource& source, uint64_t offset, uint64_t* count) {
    if (offset >= source.size) {
        *count = 0;
        return nullptr;
    }
    if (*count > source.size - offset) *count = source.size - offset;
    return source.data + offset;
}

bool HasZip64Extra(const MemorySource& source, uint64_t offset, uint64_t length) {
    const unsigned char* extra = BytesUpTo(source, offset, &length);
    for (uint64_t at = 0; at + 4 <= length; at += 4 + ReadLe16(extra + at + 2)) {
        if (ReadLe16(extra + at) == kZip64ExtraId) return true;
    }
    return false;
}

bool LocalHeaderAsksForZip64(const MemorySource& source, uint64_t offset) {
    const unsigned char* local = BytesAt(source, offset, kLocalHeaderSize);
    // A header that isn't there is the entry's own failure, found when it is read.
    if (!local || !SignatureAt(local, "PK\x03\x04")) return false;
    if (ReadLe32(local + 18) == kMarker32 || ReadLe32(local + 22) == kMarker32) return true;
    return HasZip64Extra(source, offset + kLocalHeaderSize + ReadLe16(local + 26),
                         ReadLe16(local + 28));
}

// The central entry at offset, and the local header it names (bytesBefore is what lies in
// front of the archive proper); gives the offset of the next entry in *next.
bool EntryAsksForZip64(const MemorySource& source, uint64_t offset, uint64_t bytesBefore,
                       uint64_t* next) {
    const unsigned char* entry = BytesAt(source, offset, kCentralHeaderSize);
    uint32_t nameLength = ReadLe16(entry + 28), extraLength = ReadLe16(entry + 30);
    uint32_t commentLength = ReadLe16(entry + 32), localOffset = ReadLe32(entry + 42);
    *next = offset + kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (ReadLe32(entry + 20) == kMarker32 || ReadLe32(entry + 24) == kMarker32 ||
        localOffset == kMarker32 || ReadLe16(entry + 34) == kMarker16)
        return true;
    if (HasZip64Extra(source, offset + kCentralHeaderSize + nameLength, extraLength)) return true;
    return LocalHeaderAsksForZip64(source, bytesBefore + localOffset);
}

}  // namespace

bool HasZip64Structure(const MemorySource& source) {
    const uint64_t size = source.size;
    const uint64_t tailStart = size > kTailSearch ? size - kTailSearch : 0;
    // The end record minizip uses: the last one in the tail.
    uint64_t endRecord = size;
    for (uint64_t stop = size; stop >= tailStart + 4; --stop) {
        const uint64_t at = stop - 4;
        const unsigned char* p = source.data + at;
        if (SignatureAt(p, "PK\x06\x06") || SignatureAt(p, "PK\x06\x07")) return true;
        if (endRecord == size && SignatureAt(p, "PK\x05\x06")) endRecord = at;
    }
    const unsigned char* end = BytesAt(source, endRecord, kEndRecordSize);
    if (!end) return false;  // no end record: not an archive at all
    for (uint64_t field = 4; field < 12; field += 2) {
        if (ReadLe16(end + field) == kMarker16) return true;  // disks and entry counts
    }
    const uint64_t centralSize = ReadLe32(end + 12), centralOffset = ReadLe32(end + 16);
    if (centralSize == kMarker32 || centralOffset == kMarker32) return true;
    if (endRecord < centralOffset + centralSize) return false;  // minizip refuses it

    // Every entry positioning can reach: in order, up to the first that can't be read.
    const uint64_t bytesBefore = endRecord - (centralOffset + centralSize);
    uint64_t offset = bytesBefore + centralOffset;
    for (uint32_t i = 0, count = ReadLe16(end + 10); i < count; ++i) {
        const unsigned char* entry = BytesAt(source, offset, kCentralHeaderSize);
        if (!entry || !SignatureAt(entry, "PK\x01\x02")) break;
        if (EntryAsksForZip64(source, offset, bytesBefore, &offset)) return true;
    }
    return false;
}
