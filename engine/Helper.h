// The engine object and the callbacks through which its operations report each handled item.
#pragma once

#include <string>

#include <boost/function.hpp>

#include "windows.h"
#include "RunReport.h"

// Called on the worker thread once per handled item, after the item; the call with
// current == total is the last of a run. A run with no items makes no call.
typedef boost::function<void(int current, int total, std::string name)> ProgressCallback;

// A plain value: copying it into a run gives the run all it needs of the engine.
class CHelper {
public:
    explicit CHelper(HMODULE resourceModule = nullptr) : resourceModule(resourceModule) {}

    // Unpacks the payload archive resource into `folder`, one call per archive entry
    // whether or not it could be written, and reports what became of each.
    RunReport Repair(std::string folder, ProgressCallback progress) const;
    // Deletes everything below `folder`, contents before their folders, and keeps `folder`
    // and the folders below it whose names start with "."; one call per listed item.
    RunReport Restore(std::string folder, ProgressCallback progress) const;

    // The same runs, each item reported with its result. Both touch nothing and make no
    // call when drive C: is missing or its Wine prefix belongs to another user (for a folder
    // on drive C:), or while another run works on the folder (RunLock.h), and the report
    // says why. A repair is one transaction (RepairTransaction.h): it ends at its first entry
    // that fails, and then leaves the folder as it was.
    RunReport RepairWithOutcomes(std::string folder, ItemCallback onItem) const;
    RunReport RestoreWithOutcomes(std::string folder, ItemCallback onItem) const;

    // The module whose resources hold the payload archive.
    HMODULE resourceModule;
    // While another run holds the folder: wait for it to end rather than fail at once.
    bool waitForOtherRun = false;
};
