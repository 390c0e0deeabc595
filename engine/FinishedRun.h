// A maintenance run from start to verdict on the caller's thread: the command line runs one
// so, the window's worker (Operation.h) the same way.
#pragma once

#include <string>

#include "Detection.h"
#include "Helper.h"
#include "Payload.h"

typedef RunReport (CHelper::*EngineOperation)(std::string folder, ItemCallback onItem) const;

// A run as it ended: what it did, detection on its folder afterwards, and the verdict.
struct FinishedRun {
    RunReport report;
    DetectionResult afterwards;
    RunOutcome outcome;
};

// Runs (engine.*operation)(folder, onItem) on this thread to its end, then detects the
// folder against payload and judges the run (JudgeRun). An item callback that gives the run
// up (throws RunAbandoned) ends it: the report then says VERDICT_ABANDONED.
FinishedRun RunToEnd(const CHelper& engine, EngineOperation operation, const std::string& folder,
                     const ItemCallback& onItem, const PayloadManifest& payload);
