/*
 * Exposes the platform's own path mapping outside its namespace, result unchanged.
 */
#include "host_path.h"
#include "platform_testing.h"

std::string PlatformHostPath(const char* windowsPath) { return platform::HostPathOf(windowsPath); }
