// A repair's changes to the decoder folder, made all together or not at all.
//
// Every entry is first staged: its data in a temporary file beside its place, on disk. Only
// when all are staged does the commit replace the old files: it writes a journal of what it
// is about to do (the commit record, "~svcommit.tmp" in the folder), moves each old file
// aside to a temporary name and its staged file into its place, puts the folders on disk,
// and takes the journal away, which is the moment the repair counts as done. The old files
// go last. A failure before that puts every old file back; a run killed before that leaves
// the journal, and the next run puts every old file back from it
// (RecoverInterruptedRepair). docs/DEVELOPMENT.md lists the states a kill can leave.
//
// Only one run at a time may use this on a folder (RunLock): it sweeps temporary files
// that another run could still be writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveReader.h"

class RepairTransaction {
public:
    // `folder` as the run names it (no final separator needed).
    explicit RepairTransaction(std::string folder);
    // Abandons what isn't committed.
    ~RepairTransaction();
    RepairTransaction(const RepairTransaction&) = delete;
    RepairTransaction& operator=(const RepairTransaction&) = delete;

    // Before anything is staged: notes which of the folders that staging `storedName` will
    // make (the decoder folder, and those on the way to the entry) are missing now, so that
    // Abandon can remove them again.
    void NoteFoldersFor(const std::string& storedName);
    // A staged file, to be moved into its place by Commit.
    void Add(const StagedItem& staged, int itemIndex);

    // Replaces every final file by its staged one and puts the change on disk. True when it
    // is done. False when a step was refused: everything is then put back as it was (when
    // even that fails, the journal stays for the next run), and *failedItem names the item
    // (Add's itemIndex) whose step it was, or -1 when it was the journal's.
    bool Commit(int* failedItem);
    // Removes what was staged and the folders this repair made. Nothing else changes.
    void Abandon();

private:
    struct Entry {
        std::string temp;    // the staged file's full path
        std::string final_;  // the place it goes to
        std::string backup;  // where the old file went; empty when there was none
        int itemIndex;
    };
    bool WriteJournal(const std::vector<Entry>& entries);
    void RollBack(size_t done);
    void RemoveMadeFolders();

    std::string folder_;  // ends in a separator
    std::vector<Entry> entries_;
    std::vector<std::string> madeFolders_;  // missing before, outermost first
    uint32_t counter_ = 0x80000000u;        // names for moved-aside files and the journal
    bool finished_ = false;
};

// Under the run lock, before a run touches the folder: when a commit was cut short (its
// journal is there), puts back every old file it had moved aside and removes the new ones
// that had no old one; then removes the temporary files left in the folders the payload's
// entries go to. A journal that isn't one (garbage, or naming paths outside the folder) is
// only removed.
void RecoverInterruptedRepair(const std::string& folder,
                              const std::vector<std::string>& storedNames);

// The commit record's name, in the decoder folder.
extern const char kCommitJournalName[];

// For tests that cut a commit short at each of its steps: called with 0, 1, 2, ... before
// each change a commit makes on disk (the journal, each move, the journal's removal).
typedef void (*CommitStepHook)(int step);
void SetCommitStepHookForTesting(CommitStepHook hook);
