// One maintenance run per decoder folder at a time, across windows, command lines and
// processes: a run holds an exclusive lock on a file beside the settings file for as long as
// it works on the folder. The system lets go of it when the process ends, however it ends.
#pragma once

#include <string>

#include "windows.h"
#include "RunReport.h"

// The lock file of `folder`: "run-XXXXXXXX.lock" in the settings file's folder
// (AppData\Local\sonvira), the digits a hash of the folder's name as Windows compares names
// (case and the kind of separator aside, no final separator), so every spelling of one
// folder shares one lock. Empty when the settings file has no folder of its own (the user's
// local application data folder can't be resolved).
std::string RunLockPath(const std::string& folder);

class RunLock {
public:
    enum Result {
        LOCK_TAKEN = 0,
        LOCK_HELD_ELSEWHERE,  // another run holds it (and the caller didn't wait)
        LOCK_UNAVAILABLE,     // the lock file can't be opened or made
    };

    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of `path`: at once or not at all, or, with `wait`, once the run that
    // holds it has ended. The lock file is never removed: a lock file deleted while another
    // process waits on it would let two runs in.
    Result Take(const std::string& path, bool wait);

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Takes the run lock for the run of `report`, or sets its stop to why not (RUN_LOCKED,
// RUN_LOCK_UNAVAILABLE) and returns false. Puts the lock file's path in report->lockPath.
bool TakeRunLock(RunLock& lock, bool wait, RunReport* report);
