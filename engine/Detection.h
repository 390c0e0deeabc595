// Finding the decoder folder and judging whether it holds all twelve decoder files.
#pragma once

#include <string>

struct DetectionResult {
    bool found;     // one of the candidate folders exists
    bool complete;  // the first existing candidate holds all twelve files
};

// Tries preferredFolder, then the two fixed Common Files folders, and judges only the first
// that exists.
DetectionResult DetectInstallation(std::string preferredFolder);
// True when all twelve decoder files exist below folder.
bool IsInstallationComplete(std::string folder);
