// Starting a maintenance run on a detached worker thread, from start to verdict.
#pragma once

#include <string>

#include <boost/function.hpp>

#include "FinishedRun.h"

// Called on the worker once the run has ended, with its detection and verdict: the run's
// last word (may be empty).
typedef boost::function<void(FinishedRun run)> RunEndCallback;

// RunToEnd once on a new, detached thread, then onEnd with what it found, and returns at
// once. The run gets its own copies of the engine, the folder, the payload's records and the
// callbacks, so nothing the caller deletes afterwards is reached by it. Returns false, and
// the run does not take place (no callback is called), when the thread can't be created.
bool StartOperation(CHelper engine, EngineOperation operation, std::string folder,
                    PayloadManifest payload, ItemCallback onItem, RunEndCallback onEnd);
