// How a stored entry becomes an ArchiveItem: its name made relative, its attributes and
// times mapped to Windows ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

// Strips drive prefixes, leading separators and everything up to an enclosed "..", as long
// as one of them applies; writes the rest (at most outSize - 1 characters) to out.
void SanitiseStoredName(const char* stored, char* out, size_t outSize);

// Windows attribute bits from "version made by" and the external attributes.
uint32_t MapAttributes(uint32_t versionMadeBy, uint32_t externalAttributes);

struct ItemTimes {
    FILETIME access;
    FILETIME creation;
    FILETIME write;
};

// The MS-DOS date and time (taken as local time) in all three, then any Info-ZIP "UT"
// values of the local extra field in their place. Never reads past extra + extraLength.
ItemTimes MapTimes(uint32_t dosDateTime, const unsigned char* extra, size_t extraLength);
