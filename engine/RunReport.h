// What a maintenance run did: each item with its result, how the run ended, and the verdict
// on it. Plain values, made on the worker and handed on by copy; nothing here knows the
// window.
#pragma once

#include <string>
#include <vector>

#include <boost/function.hpp>

#include "Detection.h"

// What became of one item.
enum ItemResult {
    ITEM_DONE = 0,     // repair: the entry was written; restore: the item is gone
    ITEM_NOT_WRITTEN,  // repair: the entry couldn't be written (in use, read-only, access
                       // denied, no folder to put it in, a name that can't be used)
    ITEM_DISK_FULL,    // repair: the entry couldn't be written for want of space
    ITEM_BAD_ENTRY,    // repair: the archive's entry couldn't be read or decoded
    ITEM_NOT_DELETED,  // restore: the item is still there
    ITEM_KEPT,         // repair by a build of placeholder decoders: the file there isn't
                       // one of its placeholders (a real decoder, say), so it stays
    ITEM_UNDONE,       // repair: the entry was staged, but the run didn't commit (another
                       // entry failed): what was there stays as it was
};

// One handled item: the progress call's three values and the item's result.
struct ItemOutcome {
    int current;       // 1-based
    int total;         // the same in every item of a run
    std::string name;  // as the progress call names it (repair: stored name; restore: .\...)
    ItemResult result;
};

// Called on the worker once per handled item, after the item, in order; the item with
// current == total is the last. A run that stops before its first item makes no call.
typedef boost::function<void(const ItemOutcome& item)> ItemCallback;

// How a run ended, before or after its items.
enum RunStop {
    RUN_ALL_ITEMS = 0,    // every item was handled (each has its own result); also a
                          // restore with nothing to remove
    RUN_NO_DRIVE_C,       // drive C: doesn't exist (no Wine prefix); nothing was touched
    RUN_PREFIX_NOT_MINE,  // drive C:'s prefix belongs to another user; nothing was touched
    RUN_NO_PAYLOAD,       // repair: the payload archive is missing, unreadable or empty
    RUN_FOLDER_UNUSABLE,  // the folder's name can't be used (empty or too long)
    RUN_NO_FOLDER,        // restore: the folder isn't there as a folder (missing, a file or
                          // a link); nothing was touched
    RUN_LOCKED,           // another repair or restore holds the folder; nothing was touched
    RUN_LOCK_UNAVAILABLE, // the lock file (RunReport::lockPath) can't be opened or made;
                          // nothing was touched
    RUN_ABANDONED,        // the caller gave up part-way (the window closed): a repair left
                          // the folder as it was; no more items came
};

// Thrown by an item callback to end the run at once (the window is going away). A repair
// that hasn't committed then removes what it staged; the run reports RUN_ABANDONED.
struct RunAbandoned {};

enum RunKind { RUN_REPAIR = 0, RUN_RESTORE = 1 };

struct RunReport {
    RunKind kind = RUN_REPAIR;
    RunStop stop = RUN_ALL_ITEMS;
    std::string folder;              // the folder the run worked on
    std::string prefixHostPath;      // drive C:'s prefix on the host (its own bytes, UTF-8),
                                     // when known; for RUN_NO_DRIVE_C, RUN_PREFIX_NOT_MINE
    std::vector<ItemOutcome> items;  // in the order handled
    int leftBehind = 0;              // restore: items still below the folder afterwards
                                     // (folders whose names start with "." aside)
    bool folderUsable = true;        // repair: the folder stood as a real folder (not a
                                     // file or a link) when the run ended
    bool committed = false;          // repair: the staged files replaced the old ones
    bool placeholderPayload = false; // repair: the payload is the build's placeholders
    std::string lockPath;            // the run lock's file, for RUN_LOCK_UNAVAILABLE
};

// The verdict on a run, with the one reason that says it when it failed.
enum RunVerdict {
    VERDICT_SUCCEEDED = 0,
    VERDICT_NO_DRIVE_C,       // see RUN_NO_DRIVE_C
    VERDICT_PREFIX_NOT_MINE,  // see RUN_PREFIX_NOT_MINE
    VERDICT_NO_PAYLOAD,       // see RUN_NO_PAYLOAD
    VERDICT_FOLDER_UNUSABLE,  // see RUN_FOLDER_UNUSABLE, or a repair whose folder couldn't
                              // be made (its parent is missing or read-only, or a file or
                              // link stands in its place)
    VERDICT_NO_FOLDER,        // see RUN_NO_FOLDER
    VERDICT_ITEM_FAILED,      // repair: an entry couldn't be written; see failedItem
    VERDICT_DISK_FULL,        // repair: an entry couldn't be written for want of space
    VERDICT_NOT_COMPLETE,     // repair: every entry was written, yet detection doesn't
                              // find the folder complete
    VERDICT_LEFT_BEHIND,      // restore: leftCount items stayed below the folder
    VERDICT_LOCKED,           // see RUN_LOCKED
    VERDICT_LOCK_UNAVAILABLE, // see RUN_LOCK_UNAVAILABLE
    VERDICT_KEPT,             // repair: the rest was written, but keptCount files that aren't
                              // this build's placeholders were kept (see ITEM_KEPT)
    VERDICT_ABANDONED,        // see RUN_ABANDONED
};

struct RunOutcome {
    RunVerdict verdict = VERDICT_SUCCEEDED;
    int failedItem = -1;  // index in RunReport::items of the first failed item, or -1
    int leftCount = 0;    // restore: how many items stayed
    int keptCount = 0;    // repair: how many files were kept (VERDICT_KEPT)

    bool Succeeded() const { return verdict == VERDICT_SUCCEEDED; }
};

// A repair succeeded when every entry was written (committed) and detection afterwards finds
// the folder complete; a restore when nothing is left below the folder but what it keeps by
// design. `afterwards` is detection on the run's folder once the run has ended (unused for
// a restore).
RunOutcome JudgeRun(const RunReport& report, const DetectionResult& afterwards);
