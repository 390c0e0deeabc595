#include "EntryStager.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

const unsigned kMaxWorkers = 4;
// How far the threads may run ahead of the entry the caller waits for: enough to keep them
// busy, little enough that a run that fails early has staged little for nothing.
const int kAhead = 16;

}  // namespace

EntryStager::EntryStager(const void* data, uint32_t size, const std::string& folder, int count,
                         std::function<bool(const std::string&)> keep, StagedFlushes& flushes)
    : count_(count),
      keep_(std::move(keep)),
      flushes_(flushes),
      results_(count),
      ready_(count, false) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned wanted = std::min({kMaxWorkers, cores, static_cast<unsigned>(count)});
    for (unsigned i = 0; i < wanted; ++i) {
        std::unique_ptr<ArchiveReader> reader = OpenArchiveFromMemory(data, size);
        if (!reader || SetExtractFolder(reader.get(), folder.c_str()) != ARCHIVE_OK) break;
        readers_.push_back(std::move(reader));
    }
    try {
        for (size_t i = 1; i < readers_.size(); ++i)
            workers_.emplace_back(&EntryStager::Work, this, readers_[i].get());
    } catch (const std::system_error&) {
        // Fewer threads: the caller's own stages the rest in Take.
    }
}

EntryStager::~EntryStager() { Stop(); }

EntryStager::Result EntryStager::StageOne(ArchiveReader* reader, int i) {
    Result result;
    result.queried = GetArchiveItem(reader, i, &result.item);
    const std::string name = result.item.itemName;
    const bool fileEntry = !name.empty() && name.back() != '/';
    if (result.queried == ARCHIVE_OK && fileEntry && keep_(name)) {
        result.kept = true;
        return result;
    }
    result.extracted = StageArchiveItem(reader, i, result.item.itemName, &result.staged, false);
    // Taken at once: by the time the caller judges the entry, other entries staged meanwhile
    // may have filled or freed the disk.
    if (result.extracted != ARCHIVE_OK) result.error = GetLastError();
    if (result.staged.file != INVALID_HANDLE_VALUE) flushes_.Add(result.staged.file, i);
    result.staged.file = INVALID_HANDLE_VALUE;
    return result;
}

void EntryStager::Work(ArchiveReader* reader) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock,
                      [this] { return stopped_ || (next_ < count_ && next_ < taken_ + kAhead); });
        if (stopped_) return;
        const int i = next_++;
        ++staging_;
        lock.unlock();
        Result result = StageOne(reader, i);
        lock.lock();
        results_[i] = result;
        ready_[i] = true;
        --staging_;
        changed_.notify_all();
    }
}

EntryStager::Result EntryStager::Take(int i) {
    std::unique_lock<std::mutex> lock(mutex_);
    taken_ = i;
    changed_.notify_all();
    // With no thread of its own to do it (or while they are all busy further on), the entry
    // is staged here, with the first reader.
    if (readers_.empty()) ready_[i] = true;  // no reader to stage with: the entry fails
    while (!ready_[i]) {
        if (next_ == i) {
            ++next_;
            lock.unlock();
            Result result = StageOne(readers_[0].get(), i);
            lock.lock();
            results_[i] = result;
            ready_[i] = true;
            break;
        }
        changed_.wait(lock);
    }
    taken_ = i + 1;
    changed_.notify_all();
    return results_[i];
}

std::vector<StagedItem> EntryStager::Stop() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return staging_ == 0; });
    }
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    std::vector<StagedItem> untaken;
    for (int i = taken_; i < count_; ++i) {
        if (ready_[i] && results_[i].staged.tempPath[0] != '\0')
            untaken.push_back(results_[i].staged);
    }
    return untaken;
}
