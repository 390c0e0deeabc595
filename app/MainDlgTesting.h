// Hooks for the controller's tests only; the program never calls them.
#pragma once

// The pause after each shown item (560 ms in the program). Tests shorten it so that a
// run of the real payload takes milliseconds.
void SetProgressPauseForTesting(unsigned milliseconds);
// Runs started and not yet over (their worker is still on its way out).
int RunsUnderWayForTesting();
