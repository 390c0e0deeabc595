// Starting an engine operation on a detached worker thread.
#pragma once

#include <string>

#include "Helper.h"

typedef void (CHelper::*EngineOperation)(std::string folder, ProgressCallback progress);

// Runs engine->*operation(folder, progress) once on a new, detached thread and returns at
// once. Returns false, and the run does not take place, when the thread can't be created.
bool StartOperation(CHelper* engine, EngineOperation operation, std::string folder,
                    ProgressCallback progress);
