/*
 * Turns a finished run's report into one verdict, reading only its arguments and changing neither.
 * A stop other than RUN_ALL_ITEMS decides at once; otherwise the items are tallied, and restore
 * and repair then weigh the tally by separate rules. Detection's result counts only for a repair,
 * as the last test.
 */
#include "RunReport.h"

RunOutcome JudgeRun(const RunReport& report, const DetectionResult& afterwards) {
    RunOutcome outcome;
    // An early stop returns with failedItem at -1 and both counts at 0, even when the report
    // already holds items.
    switch (report.stop) {
        case RUN_ALL_ITEMS:
            break;
        case RUN_NO_DRIVE_C:
            outcome.verdict = VERDICT_NO_DRIVE_C;
            return outcome;
        case RUN_PREFIX_NOT_MINE:
            outcome.verdict = VERDICT_PREFIX_NOT_MINE;
            return outcome;
        case RUN_NO_PAYLOAD:
            outcome.verdict = VERDICT_NO_PAYLOAD;
            return outcome;
        case RUN_FOLDER_UNUSABLE:
            outcome.verdict = VERDICT_FOLDER_UNUSABLE;
            return outcome;
        case RUN_NO_FOLDER:
            outcome.verdict = VERDICT_NO_FOLDER;
            return outcome;
        case RUN_LOCKED:
            outcome.verdict = VERDICT_LOCKED;
            return outcome;
        case RUN_LOCK_UNAVAILABLE:
            outcome.verdict = VERDICT_LOCK_UNAVAILABLE;
            return outcome;
        case RUN_ABANDONED:
            outcome.verdict = VERDICT_ABANDONED;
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
        // Keeps the first index while `failed` goes on counting: results UNDONE, NOT_WRITTEN,
        // DISK_FULL give failedItem 1 and failed 2, hence VERDICT_ITEM_FAILED.
        if (outcome.failedItem < 0) outcome.failedItem = static_cast<int>(i);
        ++failed;
    }

    if (report.kind == RUN_RESTORE) {
        // The larger number wins: 2 failed deletions with 3 items listed afterwards give 3, with
        // none listed still 2.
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
        // Tested before detection, so kept files are reported even when the folder is also
        // incomplete.
        outcome.verdict = VERDICT_KEPT;
    } else if (!afterwards.complete) {
        outcome.verdict = VERDICT_NOT_COMPLETE;
    }
    return outcome;
}
