// Stages a payload's entries on a few threads at once, each with a reader of its own over the
// same archive, a bounded number ahead of the caller, who takes them back in archive order:
// decompression of one entry overlaps another's, and the flushes (StagedFlushes) overlap
// both.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveReader.h"
#include "StagedFlushes.h"

class EntryStager {
public:
    struct Result {
        int32_t queried = ARCHIVE_ERR_ARGUMENT;    // GetArchiveItem's result
        int32_t extracted = ARCHIVE_ERR_ARGUMENT;  // StageArchiveItem's result
        DWORD error = ERROR_SUCCESS;  // the system's error where staging failed, else none
        bool kept = false;            // left alone (keep said so); not staged
        ArchiveItem item{};
        StagedItem staged{};  // its file is handed to the flushes, never kept here
    };
    // keep(name) says, before an entry is staged, to leave its file as it is. Files staged
    // go to flushes.
    EntryStager(const void* data, uint32_t size, const std::string& folder, int count,
                std::function<bool(const std::string& storedName)> keep, StagedFlushes& flushes);
    // Stops and waits for the threads (see Stop).
    ~EntryStager();
    EntryStager(const EntryStager&) = delete;
    EntryStager& operator=(const EntryStager&) = delete;

    // Entry i's result, once it is staged; take them in order, 0 first.
    Result Take(int i);
    // Stages nothing more, waits for what is being staged, and gives the files staged but not
    // taken, for the caller to remove.
    std::vector<StagedItem> Stop();

private:
    Result StageOne(ArchiveReader* reader, int i);
    void Work(ArchiveReader* reader);

    const int count_;
    const std::function<bool(const std::string&)> keep_;
    StagedFlushes& flushes_;
    std::vector<std::unique_ptr<ArchiveReader>> readers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Result> results_;
    std::vector<bool> ready_;
    int next_ = 0;     // the next entry to hand to a thread
    int taken_ = 0;    // entries the caller has taken
    int staging_ = 0;  // entries being staged right now
    bool stopped_ = false;
    std::vector<std::thread> workers_;
};
