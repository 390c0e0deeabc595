// The exit codes of the commands, for scripts.
#pragma once

enum ExitCode {
    EXIT_DONE = 0,        // status: complete; repair, restore: succeeded; --help, --version
    EXIT_FAILED = 1,      // repair, restore: did not succeed; no Wine prefix; no window
    EXIT_USAGE = 2,       // the command line is wrong
    EXIT_INCOMPLETE = 3,  // status: the folder is there but not complete
    EXIT_NOT_FOUND = 4,   // status: no decoder folder
};
