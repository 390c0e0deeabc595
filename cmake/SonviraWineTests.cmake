# The Windows test suites run under Wine through ctest: every test program is started by
# tests/support/run-under-wine, which keeps one throw-away 32-bit prefix in the build tree
# (never ~/.wine) with the time zone, a Chinese locale (ANSI code page 936) and a font for
# 微软雅黑.
set(SONVIRA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_SOURCE_DIR}/tests/support/run-under-wine ${SONVIRA_WINE_PREFIX})

# Test cases are listed when ctest runs, not at build time, so building needs no Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# A program takes a few seconds to start under Wine on a loaded machine, more than the five
# gtest_discover_tests allows by default for listing its tests; a timeout a test folder
# gives itself still wins (the last one given counts).
function(gtest_discover_tests target)
  _gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${ARGN})
endfunction()
