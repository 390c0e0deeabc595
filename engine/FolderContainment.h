// The engine's own check that a path it is about to delete lies below the folder it works
// on, whatever the file system listed: the platform's listing should never hand out a name
// that reads as another path, and this holds even if it does.
#pragma once

#include <string>

// Whether `path` is `folder` (as given, byte for byte), one or more separators, and then
// only ordinary names separated by "\" or "/". A component that is empty or made of dots and
// spaces alone (".", "..", "...", ". ") disqualifies the path: Windows would read it as the
// folder it stands in or the one above, so the resolved path could leave `folder`.
bool LiesBelowFolder(const std::string& folder, const std::string& path);
