// The line the window shows when a run did not succeed: short, plain Chinese, naming what
// went wrong (the first item that failed, the folder, the Wine prefix). README lists them.
#pragma once

#include <string>

#include "RunReport.h"

// The failure line for a run that didn't succeed (outcome.Succeeded() is false).
std::wstring RunFailureLine(const RunReport& report, const RunOutcome& outcome);
// The line for a run whose worker thread couldn't be started.
std::wstring RunNotStartedLine(RunKind kind);
