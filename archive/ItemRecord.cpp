/*
 * Converts the raw fields of a stored entry into Windows terms: a relative name, attribute bits
 * and three file times. The three conversions are independent, keep no state and report no
 * failure; a long name is cut, and a missing time keeps its fallback. For times, the MS-DOS value
 * fills all three fields first, then the first "UT" block found overrides the ones it carries.
 */
#include "ItemRecord.h"

#include <cstring>

#include "MemorySource.h"

namespace {

const char* const kEnclosedParents[] = {"\\..\\", "\\../", "/../", "/..\\"};

// One pass of the clean-up rules; gives the text that remains, or null when none applies.
const char* StripOnce(const char* name) {
    if (name[0] != '\0' && name[1] == ':') return name + 2;
    if (name[0] == '\\' || name[0] == '/') return name + 1;
    for (const char* pattern : kEnclosedParents) {
        if (const char* found = strstr(name, pattern)) return found + strlen(pattern);
    }
    return nullptr;
}

FILETIME FromUnixSeconds(int32_t seconds) {
    // FILETIME counts 100 ns ticks from 1601, so the 1601 to 1970 gap is added before scaling. The
    // sum is made in signed 64 bits, where even the lowest int32_t stays positive; 0 gives
    // 116444736000000000.
    uint64_t ticks =
        static_cast<uint64_t>(static_cast<int64_t>(seconds) + 11644473600LL) * 10000000ULL;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

FILETIME FromDosTime(uint32_t dosDateTime) {
    // Date 0x5A21 splits into 45, 1 and 1, which is 1 January 2025. Seconds are stored halved, so
    // 29 means 58.
    uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xffff;
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(1980 + (date >> 9));
    local.wMonth = static_cast<WORD>((date >> 5) & 0x0f);
    local.wDay = static_cast<WORD>(date & 0x1f);
    local.wHour = static_cast<WORD>(time >> 11);
    local.wMinute = static_cast<WORD>((time >> 5) & 0x3f);
    local.wSecond = static_cast<WORD>(2 * (time & 0x1f));
    FILETIME localTime = {}, utc = {};
    // An impossible date leaves the times at zero, which extraction then does not set.
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc))
        return FILETIME{0, 0};
    return utc;
}

// Applies the values of a "UT" block whose data (flags first) is data[0, size).
void ApplyExtendedTimestamp(const unsigned char* data, size_t size, ItemTimes& times) {
    if (size < 1) return;
    uint32_t flags = data[0];
    // Flag bit order, which differs from the field order of ItemTimes.
    FILETIME* targets[] = {&times.write, &times.access, &times.creation};
    size_t offset = 1;
    for (int bit = 0; bit < 3; ++bit) {
        // An absent time takes no space, so offset stays put: with flags 5, write is at byte 1 and
        // creation at byte 5.
        if (!(flags & (1u << bit))) continue;
        if (offset + 4 > size) return;  // announced but not there
        *targets[bit] = FromUnixSeconds(static_cast<int32_t>(ReadLe32(data + offset)));
        offset += 4;
    }
}

}  // namespace

void SanitiseStoredName(const char* stored, char* out, size_t outSize) {
    // Each pass returns a later position in the same string, so the loop ends: "C:\a\..\b.txt"
    // becomes "\a\..\b.txt", then "a\..\b.txt", then "b.txt".
    const char* rest = stored;
    while (const char* next = StripOnce(rest)) rest = next;
    size_t length = strlen(rest);
    // A longer name is cut without notice; outSize must be at least 1 to leave room for the
    // terminator.
    if (length >= outSize) length = outSize - 1;
    memcpy(out, rest, length);
    out[length] = '\0';
}

uint32_t MapAttributes(uint32_t versionMadeBy, uint32_t external) {
    uint32_t host = (versionMadeBy >> 8) & 0xff;
    bool readOnly, hidden, system, directory, archive;
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        readOnly = external & 0x01;
        hidden = external & 0x02;
        system = external & 0x04;
        directory = external & 0x10;
        archive = external & 0x20;
    } else {  // a Unix-style mode in the high 16 bits
        directory = external & 0x40000000u;
        // The owner's write bit of the mode: 0100444 (0x81240000) lacks it and gives read-only
        // plus archive.
        readOnly = !(external & 0x00800000u);
        hidden = system = false;
        archive = true;
    }
    return (directory ? FILE_ATTRIBUTE_DIRECTORY : 0) | (archive ? FILE_ATTRIBUTE_ARCHIVE : 0) |
           (hidden ? FILE_ATTRIBUTE_HIDDEN : 0) | (readOnly ? FILE_ATTRIBUTE_READONLY : 0) |
           (system ? FILE_ATTRIBUTE_SYSTEM : 0);
}

ItemTimes MapTimes(uint32_t dosDateTime, const unsigned char* extra, size_t extraLength) {
    ItemTimes times;
    times.write = times.access = times.creation = FromDosTime(dosDateTime);
    // A block has a 4-byte header, id then data size; the loop goes on only while at least one
    // byte follows that header.
    for (size_t offset = 0; offset + 4 < extraLength;) {
        uint32_t dataSize = ReadLe16(extra + offset + 2);
        if (extra[offset] == 'U' && extra[offset + 1] == 'T') {
            // Only what lies inside both the block and the field is read.
            size_t available = extraLength - (offset + 4);
            ApplyExtendedTimestamp(extra + offset + 4, dataSize < available ? dataSize : available,
                                   times);
            break;
        }
        offset += 4 + dataSize;
    }
    return times;
}
