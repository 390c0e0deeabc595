#include "StagedFlushes.h"

#include <system_error>

namespace {

// Enough flushes in flight to keep a disk's queue busy, few enough open files to stay far
// from any limit.
const int kWorkers = 4;
const int kMaxInFlight = 16;

}  // namespace

StagedFlushes::StagedFlushes() {
    try {
        for (int i = 0; i < kWorkers; ++i) workers_.emplace_back(&StagedFlushes::Work, this);
    } catch (const std::system_error&) {
        // Fewer workers (or none: then every flush happens in Add).
    }
}

StagedFlushes::~StagedFlushes() {
    int failed;
    Finish(&failed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void StagedFlushes::Flush(const Pending& pending) {
    const bool ok = FlushFileBuffers(pending.file) != FALSE;
    CloseHandle(pending.file);
    if (ok) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The earliest item that failed, whichever worker saw it first.
    if (firstFailed_ < 0 || pending.item < firstFailed_) firstFailed_ = pending.item;
}

void StagedFlushes::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        const Pending pending = queue_.front();
        queue_.pop_front();
        lock.unlock();
        Flush(pending);
        lock.lock();
        --inFlight_;
        changed_.notify_all();
    }
}

void StagedFlushes::Add(HANDLE file, int item) {
    if (workers_.empty()) {
        Flush(Pending{file, item});
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return inFlight_ < kMaxInFlight; });
    queue_.push_back(Pending{file, item});
    ++inFlight_;
    changed_.notify_all();
}

bool StagedFlushes::Finish(int* failedItem) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return inFlight_ == 0; });
    *failedItem = firstFailed_;
    return firstFailed_ < 0;
}
