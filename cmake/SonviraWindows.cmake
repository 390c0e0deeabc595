# The Windows build (cmake/toolchain-i686-w64-mingw32.cmake, scripts/build-windows): the same
# program on the real Win32 API. platform/ is not built; the target the other layers link
# under its name stands for the system's own libraries instead.

# Resources are compiled from a generated resource script (cmake/SonviraResources.cmake).
enable_language(RC)

# Wide Win32 names by default, as the Windows program is written; no min/max macros.
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

# Static dependencies from the cache the build script fills, and Debian's mingw zlib.
set(ZLIB_USE_STATIC_LIBS ON)
set(Boost_USE_STATIC_LIBS ON)
set(Boost_USE_STATIC_RUNTIME ON)

add_library(sonvira_platform INTERFACE)
target_link_libraries(sonvira_platform INTERFACE kernel32 user32 shell32 shlwapi ole32)
# platform/include stands in for the real headers and stays out of sight; drivec/ has the
# Windows form of what drive C:'s prefix answers (drive C: is the system's).
target_link_libraries(sonvira_platform INTERFACE sonvira_drive_c)

# The process entry is the program's own wWinMain, which -municode makes the C runtime call.
add_library(sonvira_platform_main INTERFACE)
target_link_options(sonvira_platform_main INTERFACE -municode)
target_link_libraries(sonvira_platform_main INTERFACE sonvira_platform)

include(SonviraHostTools)
