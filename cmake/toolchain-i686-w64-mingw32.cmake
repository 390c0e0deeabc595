# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (the -posix compilers, whose
# C++ runtime has std::thread). Used by scripts/build-windows:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(SONVIRA_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SONVIRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SONVIRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SONVIRA_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${SONVIRA_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SONVIRA_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and the dependency cache the build
# script makes (SONVIRA_WINDOWS_DEPS); programs from the build machine.
set(SONVIRA_WINDOWS_DEPS "" CACHE PATH "Install prefix of the cross-built dependencies")
set(CMAKE_FIND_ROOT_PATH /usr/${SONVIRA_MINGW_TRIPLET} ${SONVIRA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SONVIRA_WINDOWS_DEPS)

# pkg-config looks only at the cross-built dependencies, never at the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${SONVIRA_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The compiler's runtime (libgcc, libstdc++, winpthread) is linked in, so the program
# imports only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
