// Starting an engine operation on a detached worker thread.
#pragma once

#include <string>

#include <boost/function.hpp>

#include "Helper.h"

typedef RunReport (CHelper::*EngineOperation)(std::string folder, ItemCallback onItem) const;
// Called on the worker once the operation has returned, with its report: the run's last word
// (may be empty). Also when an item callback gave the run up (RunAbandoned): the report
// then says RUN_ABANDONED.
typedef boost::function<void(RunReport report)> RunEndCallback;

// Runs (engine.*operation)(folder, onItem) once on a new, detached thread, then onEnd with
// the report, and returns at once. The run gets its own copies of the engine, the folder
// and the callbacks, so nothing the caller deletes afterwards is reached by it. Returns
// false, and the run does not take place (no callback is called), when the thread can't
// be created.
bool StartOperation(CHelper engine, EngineOperation operation, std::string folder,
                    ItemCallback onItem, RunEndCallback onEnd);
