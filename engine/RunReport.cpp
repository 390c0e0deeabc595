#include "RunReport.h"

RunOutcome JudgeRun(const RunReport& report, const DetectionResult& afterwards) {
    RunOutcome outcome;
    if (report.stop != VERDICT_SUCCEEDED) {
        outcome.verdict = report.stop;
        return outcome;
    }

    // The first item that failed says why; entries undone for it and files kept on purpose
    // are not the cause.
    int failed = 0;
    for (size_t i = 0; i < report.items.size(); ++i) {
        const ItemResult result = report.items[i].result;
        if (result == ITEM_DONE || result == ITEM_UNDONE) continue;
        if (result == ITEM_KEPT) {
            ++outcome.keptCount;
            continue;
        }
        if (outcome.failedItem < 0) outcome.failedItem = static_cast<int>(i);
        ++failed;
    }

    if (report.kind == RUN_RESTORE) {
        outcome.leftCount = report.leftBehind > failed ? report.leftBehind : failed;
        if (outcome.leftCount > 0) outcome.verdict = VERDICT_LEFT_BEHIND;
        return outcome;
    }

    if (!report.folderUsable) {
        outcome.verdict = VERDICT_FOLDER_UNUSABLE;
    } else if (outcome.failedItem >= 0) {
        outcome.verdict = report.items[outcome.failedItem].result == ITEM_DISK_FULL
                              ? VERDICT_DISK_FULL
                              : VERDICT_ITEM_FAILED;
    } else if (outcome.keptCount > 0) {
        outcome.verdict = VERDICT_KEPT;
    } else if (!afterwards.complete) {
        outcome.verdict = VERDICT_NOT_COMPLETE;
    }
    return outcome;
}
