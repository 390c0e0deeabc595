// What the reader's own files share; not for callers.
#pragma once

#include "ArchiveReader.h"

// Moves the archive layer to entry index, forward from the current one when it can.
int32_t PositionOn(ArchiveReader* reader, int32_t index);

// Writes the data of the current entry (described by facts) to file, then sets its times;
// with a null file it only reads and checks the data. Opens and closes the entry itself.
int32_t CopyEntryData(ArchiveReader* reader, const ArchiveItem& item,
                      const ArchiveEntryFacts& facts, HANDLE file);
