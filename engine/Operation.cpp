#include "Operation.h"

#include <new>

#include <boost/thread/thread.hpp>

namespace {

void RunOnce(CHelper engine, EngineOperation operation, std::string folder, ItemCallback onItem,
             RunEndCallback onEnd) {
    RunReport report;
    try {
        report = (engine.*operation)(folder, std::move(onItem));
    } catch (const RunAbandoned&) {
        // A restore given up between two items; a repair catches it itself and puts its
        // folder back first.
        report.kind = operation == &CHelper::RepairWithOutcomes ? RUN_REPAIR : RUN_RESTORE;
        report.folder = folder;
        report.stop = RUN_ABANDONED;
    }
    if (onEnd) onEnd(std::move(report));
}

}  // namespace

bool StartOperation(CHelper engine, EngineOperation operation, std::string folder,
                    ItemCallback onItem, RunEndCallback onEnd) {
    // The caller is a click handler: a thread that can't be made is a run that didn't start,
    // never an exception thrown into the window.
    try {
        boost::thread worker(RunOnce, engine, operation, std::move(folder), std::move(onItem),
                             std::move(onEnd));
        worker.detach();
        return true;
    } catch (const boost::thread_resource_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
