// Where an extracted item may go: a target name turned into a path below the extract
// folder, or refused.
#pragma once

#include <cstddef>

// True when text has a ".." component (between separators "\" or "/", or at either end).
bool HasParentComponent(const char* text);

// Writes to relative the part of targetName below extractFolder: targetName itself when it
// is relative, the rest after extractFolder when it is an absolute path inside it. False
// when the target would leave the folder (a ".." component, a drive-relative "X:name", an
// absolute path elsewhere) or doesn't fit relativeSize.
bool ResolveBelowFolder(const char* extractFolder, const char* targetName, char* relative,
                        size_t relativeSize);
