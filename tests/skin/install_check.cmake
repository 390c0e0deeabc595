# Installs the build tree into a scratch prefix and checks the desktop integration: the menu
# entry, AppStream data and hicolor icons land where desktops look for them, the entry's
# command is the installed program, and no installed file is setuid or setgid.
#   cmake -DBUILD=<build tree> -DPREFIX=<scratch folder> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    share/applications/com.sonvira.Sonvira.desktop
    share/metainfo/com.sonvira.Sonvira.metainfo.xml
    bin/sonvira)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/sonvira.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/com.sonvira.Sonvira.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=sonvira")
  message(FATAL_ERROR "the menu entry runs '${exec}', not the installed sonvira")
endif()

execute_process(COMMAND find "${PREFIX}" -perm /6000 OUTPUT_VARIABLE elevated
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT elevated STREQUAL "")
  message(FATAL_ERROR "setuid or setgid files installed: ${elevated}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
