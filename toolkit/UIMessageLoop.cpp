// The message loop calls of CPaintManagerUI: the driver runs the system's queue.
#include "UIDriver.h"
#include "UIManager.h"

void CPaintManagerUI::MessageLoop() { toolkit::RunMessageLoop(); }

void CPaintManagerUI::ProcessPendingMessages() { toolkit::ProcessPendingMessages(); }
