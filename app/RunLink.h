// The hand-over between the window (UI thread) and the worker threads of its runs.
//
// A worker never holds a pointer to the window of its own: every progress call goes
// through the link, which the window closes when it is destroyed. Once closed, no call
// reaches the window any more, the pause of a call under way ends early, and a worker that
// would go on to another item is parked for good (the process is ending); after its last
// call a worker simply finishes. Label texts travel to the UI thread in posting order and
// are set there; the worker never touches a control.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "windows.h"

class CMainDlg;

// Private messages between the link and the window (WM_OPERATION_DONE is WM_USER + 0x100).
constexpr UINT WM_PROGRESS_TEXT = WM_USER + 0x101;  // a label text is waiting in the link
constexpr UINT WM_RUN_ENDED = WM_USER + 0x102;      // wParam: 1 when the run made its last call

class RunLink {
public:
    explicit RunLink(CMainDlg* window) : window_(window) {}
    RunLink(const RunLink&) = delete;
    RunLink& operator=(const RunLink&) = delete;

    // Worker thread: passes one progress call on to CMainDlg::OnProgress while the window
    // lives.
    void Relay(int operatorType, int current, int total, std::string name);

    // Any thread: posts to the window unless the link is closed. Serialised with Close, so
    // nothing is posted to a window that is being destroyed.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Queues a label text and tells the UI thread to fetch it.
    void PostText(int operatorType, std::wstring text);
    // UI thread: the oldest queued text, false when none is left.
    bool TakeText(int* operatorType, std::wstring* text);

    // Worker thread: waits `milliseconds`, or less when the link closes meanwhile.
    void Pause(unsigned milliseconds);

    // UI thread, as the window goes away: from its return on, no worker is inside the
    // window and none will enter it. Safe to call more than once.
    void Close();

private:
    void ParkForGood(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    CMainDlg* const window_;
    bool closed_ = false;
    int callsInside_ = 0;
    std::deque<std::pair<int, std::wstring>> texts_;
};
