// One run's road from its worker thread to the window, one way.
//
// The worker puts each item's outcome and, at the end, the run's report into one queue and
// wakes the window's loop with a posted message; the UI thread takes them out in order and
// decides everything the user sees. The worker holds the channel, never the window: the
// channel keeps only the window's handle, and posts to it only until the window closes the
// channel as it goes away. From then on the worker's pause ends at once and a worker that
// would go on to another item gives the run up (a repair puts its folder back); after its
// last item a worker simply finishes. The window waits a moment for that as it closes.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "windows.h"
#include "RunReport.h"

// Posted to the window when an item's outcome is waiting in its run's channel.
constexpr UINT WM_RUN_ITEM = WM_USER + 0x101;

struct RunEvent {
    bool end;          // false: an item; true: the run's end, with its report
    ItemOutcome item;  // when !end
    RunReport report;  // when end
};

class RunChannel {
public:
    // endMessage is posted with the end, itemMessage with each item.
    RunChannel(HWND window, UINT itemMessage, UINT endMessage)
        : window_(window), itemMessage_(itemMessage), endMessage_(endMessage) {}
    RunChannel(const RunChannel&) = delete;
    RunChannel& operator=(const RunChannel&) = delete;

    // Worker: queues the event and wakes the window; dropped once the channel is closed.
    void PutItem(const ItemOutcome& item);
    void PutEnd(RunReport report);
    // Worker: waits `milliseconds`, or less when the channel closes meanwhile.
    void Pause(unsigned milliseconds);
    // Worker: gives the run up (throws RunAbandoned) once the channel is closed; a repair
    // then puts its folder back before its worker ends.
    void StopHereIfClosed();
    // Worker: its run has ended, whether its end was handed over or not.
    void MarkFinished();

    // UI thread: everything queued so far, oldest first.
    std::deque<RunEvent> TakeAll();
    // UI thread, as the window goes away: nothing is posted to it from here on.
    void Close();
    // UI thread, after Close: waits up to `milliseconds` for the worker to end, so that a
    // repair given up mid-run has put its folder back (or finished its commit) before the
    // process ends. False when it hadn't ended by then.
    bool WaitUntilFinished(unsigned milliseconds);

private:
    void Put(RunEvent event, UINT message);

    std::mutex mutex_;
    std::condition_variable closing_;
    const HWND window_;
    const UINT itemMessage_, endMessage_;
    bool closed_ = false;
    bool finished_ = false;
    std::deque<RunEvent> events_;
};
