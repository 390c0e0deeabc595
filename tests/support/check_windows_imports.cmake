# cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> -P check_windows_imports.cmake
#
# Checks that PROGRAM is a 32-bit (PE32, i386) Windows program that imports only DLLs of the
# system itself: the compiler's runtime (libgcc, libstdc++, winpthread) and the libraries
# are linked in, so nothing else has to be shipped beside it.
cmake_minimum_required(VERSION 3.25)
set(system_dlls
    kernel32 user32 gdi32 shell32 shlwapi ole32 oleaut32 advapi32 comctl32 comdlg32 msvcrt
    gdiplus windowscodecs oleacc msimg32 uxtheme dwmapi imm32 version winmm)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
if(NOT dump MATCHES "file format pei-i386" OR NOT dump MATCHES "Magic[\t ]+010b")
  message(FATAL_ERROR "${PROGRAM} is not a 32-bit (PE32, i386) Windows program")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: ([^.]+)\\.[dD][lL][lL].*" "\\1" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}.dll, which is not part of Windows")
  endif()
  list(APPEND seen ${dll})
endforeach()
message(STATUS "${PROGRAM} imports: ${seen}")
