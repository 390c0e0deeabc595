#include "FinishedRun.h"

FinishedRun RunToEnd(const CHelper& engine, EngineOperation operation, const std::string& folder,
                     const ItemCallback& onItem, const PayloadManifest& payload) {
    FinishedRun run;
    try {
        run.report = (engine.*operation)(folder, onItem);
    } catch (const RunAbandoned&) {
        // A restore given up between two items; a repair catches it itself and puts its
        // folder back first.
        run.report = RunReport();
        run.report.kind = operation == &CHelper::RepairWithOutcomes ? RUN_REPAIR : RUN_RESTORE;
        run.report.folder = folder;
        run.report.stop = VERDICT_ABANDONED;
    }
    run.afterwards = DetectInstallation(folder, payload);
    run.outcome = JudgeRun(run.report, run.afterwards);
    return run;
}
