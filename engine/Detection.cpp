#include "Detection.h"

#include "shlwapi.h"

namespace {

// In the order they are checked; the first missing one ends the check.
const char* const kSupportFiles[] = {"RevavirOdavIV.dll", "pncrt.dll"};
const char* const kCodecFiles[] = {"14_43260.dll", "28_83260.dll", "atrc.dll", "cook.dll",
                                   "dnet3260.dll", "drv2.dll",     "drvc.dll", "raac.dll",
                                   "ralf.dll",     "sipr.dll"};

bool Exists(const std::string& path) { return PathFileExistsA(path.c_str()) != FALSE; }

}  // namespace

bool IsInstallationComplete(std::string folder) {
    for (const char* name : kSupportFiles) {
        if (!Exists(folder + "\\" + name)) return false;
    }
    const std::string codecFolder = folder + "\\Rpl\\Codecs";
    for (const char* name : kCodecFiles) {
        if (!Exists(codecFolder + "\\" + name)) return false;
    }
    return true;
}

DetectionResult DetectInstallation(std::string preferredFolder) {
    const std::string candidates[] = {preferredFolder, "C:\\Program Files\\Common Files\\rurez",
                                      "C:\\Program Files (x86)\\Common Files\\rurez"};
    for (const std::string& candidate : candidates) {
        // Only the first existing candidate is judged, even if a later one is complete.
        if (Exists(candidate)) return DetectionResult{true, IsInstallationComplete(candidate)};
    }
    return DetectionResult{false, false};
}
