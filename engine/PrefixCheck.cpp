/*
 * Decides before a run touches anything whether it may start, and puts the answer into a fresh
 * report for the run to fill.
 */
#include "PrefixCheck.h"

#include "windows.h"
#include "wine_prefix.h"

RunStop CheckDriveC(const std::string& folder, std::string* prefixHostPath) {
    const bool onDriveC =
        folder.size() >= 2 && (folder[0] == 'C' || folder[0] == 'c') && folder[1] == ':';
    if (!onDriveC) return RUN_ALL_ITEMS;
    *prefixHostPath = DriveCPrefixHostPath();
    if (GetDriveTypeA("C:\\") == DRIVE_NO_ROOT_DIR) return RUN_NO_DRIVE_C;
    if (!DriveCPrefixIsMine()) return RUN_PREFIX_NOT_MINE;
    return RUN_ALL_ITEMS;
}

RunReport BeginRun(RunKind kind, const std::string& folder) {
    RunReport report;
    report.kind = kind;
    report.folder = folder;
    report.stop = CheckDriveC(folder, &report.prefixHostPath);
    if (report.stop == RUN_ALL_ITEMS && folder.empty()) report.stop = RUN_FOLDER_UNUSABLE;
    return report;
}
