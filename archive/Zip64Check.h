// The reader takes plain 32-bit archives only. minizip applies ZIP64 values where its
// `unsigned long` is 32 bits wide (i686, Windows) and not where it is 64 (x86_64 Linux), so
// an archive that uses ZIP64 would read differently from one build to the next; such an
// archive is refused as a whole before anything of it is used.
#pragma once

#include "MemorySource.h"

// True when the block holds a ZIP64 structure or asks for one: a ZIP64 end record or locator
// signature where minizip looks for them (the last 65535 bytes); 0xFFFF or 0xFFFFFFFF in a
// field of the end record; and, in each central entry the archive layer can reach and in the
// local header it names, a ZIP64 extra block (id 0x0001), 0xFFFFFFFF in a size or the local
// header offset, or 0xFFFF as the entry's disk. Offsets are computed in 64 bits, as minizip
// computes them, and only bytes inside the block are read.
bool HasZip64Structure(const MemorySource& source);
