// Putting staged files on disk while the next ones are being written: each file's flush is
// handed to a few worker threads, several in flight at once, so the wait for the disk
// overlaps the decompression of the entries after it and the file system can put several
// files on disk in one go.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "windows.h"

class StagedFlushes {
public:
    StagedFlushes();
    // Waits for the flushes handed over (see Finish).
    ~StagedFlushes();
    StagedFlushes(const StagedFlushes&) = delete;
    StagedFlushes& operator=(const StagedFlushes&) = delete;

    // Flushes and closes `file`, an open file written for item `item`; waits while too many
    // are in flight. Where no worker thread could be made, does it here and now.
    void Add(HANDLE file, int item);
    // Waits for every flush handed over; true when each one put its file on disk. Otherwise
    // *failedItem is the lowest item whose flush failed.
    bool Finish(int* failedItem);

private:
    struct Pending {
        HANDLE file;
        int item;
    };
    void Work();
    void Flush(const Pending& pending);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    int inFlight_ = 0;  // queued or being flushed
    bool stopping_ = false;
    int firstFailed_ = -1;
    std::vector<std::thread> workers_;
};
