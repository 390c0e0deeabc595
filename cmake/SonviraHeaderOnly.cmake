# CLI11 (the command line's argument parser) and nlohmann-json (its JSON output) are
# header-only, and Debian's headers serve both builds. A cross build looks for packages in
# its sysroot only and must not see the build machine's /usr/include as a whole, so there
# the two get imported targets over a folder that holds just their headers.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 2.1 CONFIG REQUIRED)
  find_package(nlohmann_json 3.10 REQUIRED)
  return()
endif()

set(header_only_dir ${CMAKE_BINARY_DIR}/header-only)
foreach(library "CLI11::CLI11|CLI/CLI.hpp|CLI" "nlohmann_json::nlohmann_json|nlohmann/json.hpp|nlohmann")
  string(REPLACE "|" ";" library "${library}")
  list(GET library 0 target)
  list(GET library 1 header)
  list(GET library 2 folder)
  find_path(${folder}_HEADER_ROOT ${header} PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${folder}_HEADER_ROOT)
    message(FATAL_ERROR "${header} not found: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(MAKE_DIRECTORY ${header_only_dir})
  file(CREATE_LINK ${${folder}_HEADER_ROOT}/${folder} ${header_only_dir}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} SYSTEM INTERFACE ${header_only_dir})
endforeach()
