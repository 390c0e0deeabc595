// The engine object and the callback through which its operations report each handled item.
#pragma once

#include <string>

#include <boost/function.hpp>

#include "windows.h"

// Called on the worker thread once per handled item, after the item; the call with
// current == total is the last of a run. A run with no items makes no call.
typedef boost::function<void(int current, int total, std::string name)> ProgressCallback;

class CHelper {
public:
    explicit CHelper(HMODULE resourceModule = nullptr) : resourceModule(resourceModule) {}

    // Unpacks the payload archive resource into `folder`, one call per archive entry.
    void Repair(std::string folder, ProgressCallback progress);
    // Deletes everything below `folder`, contents before their folders, and keeps `folder`.
    void Restore(std::string folder, ProgressCallback progress);

    // The module whose resources hold the payload archive.
    HMODULE resourceModule;
};
