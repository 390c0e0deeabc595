#include "Operation.h"

#include <new>

#include <boost/bind/bind.hpp>
#include <boost/thread/thread.hpp>

bool StartOperation(CHelper* engine, EngineOperation operation, std::string folder,
                    ProgressCallback progress) {
    // The caller is a click handler: a thread that can't be made is a run that didn't start,
    // never an exception thrown into the window.
    try {
        boost::thread worker(boost::bind(operation, engine, folder, progress));
        worker.detach();
        return true;
    } catch (const boost::thread_resource_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
