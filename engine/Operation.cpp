#include "Operation.h"

#include <new>

#include <boost/thread/thread.hpp>

namespace {

void RunOnce(CHelper engine, EngineOperation operation, std::string folder, PayloadManifest payload,
             ItemCallback onItem, RunEndCallback onEnd) {
    FinishedRun run = RunToEnd(engine, operation, folder, onItem, payload);
    if (onEnd) onEnd(std::move(run));
}

}  // namespace

bool StartOperation(CHelper engine, EngineOperation operation, std::string folder,
                    PayloadManifest payload, ItemCallback onItem, RunEndCallback onEnd) {
    // The caller is a click handler: a thread that can't be made is a run that didn't start,
    // never an exception thrown into the window.
    try {
        boost::thread worker(RunOnce, engine, operation, std::move(folder), std::move(payload),
                             std::move(onItem), std::move(onEnd));
        worker.detach();
        return true;
    } catch (const boost::thread_resource_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
