// Whether a run may touch a folder at all.
#pragma once

#include <string>

#include "RunReport.h"

// VERDICT_SUCCEEDED when the run may go ahead; VERDICT_NO_DRIVE_C when drive C: doesn't exist;
// VERDICT_PREFIX_NOT_MINE when drive C:'s Wine prefix belongs to another user. A folder on any
// other drive always may. Puts the prefix's host path (empty on Windows) in prefixHostPath.
RunVerdict CheckDriveC(const std::string& folder, std::string* prefixHostPath);

// The report of a run of `kind` about to start on `folder`, its stop set to why the run
// can't touch anything (CheckDriveC's answer, or VERDICT_FOLDER_UNUSABLE for an empty name,
// which the file calls would take as the root of the current drive), else VERDICT_SUCCEEDED.
RunReport BeginRun(RunKind kind, const std::string& folder);
