/*
 * Relay counts the worker calls inside the window; Close turns new ones away and waits for that
 * count to reach zero, so the window outlasts them. Texts go through a queue instead, each
 * announced by a posted message.
 */
#include "RunLink.h"

#include <chrono>

#include "MainDlg.h"

void RunLink::Relay(int operatorType, int current, int total, std::string name) {
    const bool last = current == total;
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_) {
        if (last) return;  // nothing left to stop: the run ends by itself
        ParkForGood(lock);
    }
    ++callsInside_;
    // The mutex isn't recursive: held across the call, it would deadlock a link method used from
    // inside it.
    lock.unlock();

    window_->OnProgress(static_cast<CMainDlg::OperatorType>(operatorType), current, total,
                        std::move(name));

    lock.lock();
    // This comes before any parking, or Close would wait for ever on a parked worker.
    --callsInside_;
    changed_.notify_all();
    // The window went away while this call was inside it: the run stops here rather than
    // carry on unseen while the process ends.
    if (closed_ && !last) ParkForGood(lock);
}

bool RunLink::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    return window_->PostMessageW(message, wParam, lParam) != FALSE;
}

void RunLink::PostText(int operatorType, std::wstring text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    texts_.emplace_back(operatorType, std::move(text));
    window_->PostMessageW(WM_PROGRESS_TEXT, 0, 0);
}

bool RunLink::TakeText(int* operatorType, std::wstring* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (texts_.empty()) return false;
    *operatorType = texts_.front().first;
    *text = std::move(texts_.front().second);
    texts_.pop_front();
    return true;
}

void RunLink::Pause(unsigned milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return closed_; });
}

void RunLink::Close() {
    std::unique_lock<std::mutex> lock(mutex_);
    closed_ = true;
    texts_.clear();
    changed_.notify_all();
    // The wait frees the mutex so that Relay can count down; with two calls inside, the first to
    // return leaves 1 and Close waits on. Called from within a relayed call, it would never
    // return.
    changed_.wait(lock, [this] { return callsInside_ == 0; });
}

void RunLink::ParkForGood(std::unique_lock<std::mutex>& lock) {
    for (;;) changed_.wait(lock);
}
