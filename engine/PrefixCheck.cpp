#include "PrefixCheck.h"

#include "windows.h"
#include "wine_prefix.h"

RunVerdict CheckDriveC(const std::string& folder, std::string* prefixHostPath) {
    const bool onDriveC =
        folder.size() >= 2 && (folder[0] == 'C' || folder[0] == 'c') && folder[1] == ':';
    if (!onDriveC) return VERDICT_SUCCEEDED;
    *prefixHostPath = DriveCPrefixHostPath();
    if (GetDriveTypeA("C:\\") == DRIVE_NO_ROOT_DIR) return VERDICT_NO_DRIVE_C;
    if (!DriveCPrefixIsMine()) return VERDICT_PREFIX_NOT_MINE;
    return VERDICT_SUCCEEDED;
}

RunReport BeginRun(RunKind kind, const std::string& folder) {
    RunReport report;
    report.kind = kind;
    report.folder = folder;
    report.stop = CheckDriveC(folder, &report.prefixHostPath);
    if (report.stop == VERDICT_SUCCEEDED && folder.empty()) report.stop = VERDICT_FOLDER_UNUSABLE;
    return report;
}
