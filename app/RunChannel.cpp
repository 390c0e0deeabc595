/*
 * Passes a run's events between two threads under one mutex, which guards the queue and both
 * flags. One condition variable serves two waits: the worker's pause, ended by closed_, and the
 * window's wait, ended by finished_. Each wait tests its own flag, so the other's wake-up doesn't
 * end it.
 */
#include "RunChannel.h"

#include <chrono>

void RunChannel::Put(RunEvent event, UINT message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    events_.push_back(std::move(event));
    // Under the lock, so that nothing is posted once Close has returned.
    PostMessageW(window_, message, 0, 0);
}

void RunChannel::PutItem(const ItemOutcome& item) {
    Put(RunEvent{false, item, RunReport()}, itemMessage_);
}

void RunChannel::PutEnd(RunReport report) {
    Put(RunEvent{true, ItemOutcome(), std::move(report)}, endMessage_);
}

void RunChannel::Pause(unsigned milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return closed_; });
}

void RunChannel::StopHereIfClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) throw RunAbandoned();
}

void RunChannel::MarkFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    closing_.notify_all();
}

bool RunChannel::WaitUntilFinished(unsigned milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return closing_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return finished_; });
}

std::deque<RunEvent> RunChannel::TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<RunEvent> taken;
    // Takes the whole queue at once: after three posts the first call may get all three events and
    // the later two an empty deque.
    taken.swap(events_);
    return taken;
}

void RunChannel::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    // Events not yet taken are dropped, an end's report included.
    events_.clear();
    closing_.notify_all();
}
