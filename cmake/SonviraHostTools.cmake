# In a cross build the build-time programs of tools/ must run on the build machine: they are
# configured and built with its own compiler when this project is configured (again whenever
# one of their sources changes) and imported under the names the build rules use.
set(host_tools ${CMAKE_BINARY_DIR}/host-tools)
file(GLOB_RECURSE host_tool_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tools/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h
     ${CMAKE_SOURCE_DIR}/tools/*CMakeLists.txt)

# The build machine's pkg-config and compilers, not the cross ones.
set(host_env ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_PATH
             --unset=CC --unset=CXX)
execute_process(
  COMMAND ${host_env} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/tools -B ${host_tools}
          -DCMAKE_BUILD_TYPE=Release
  RESULT_VARIABLE result OUTPUT_QUIET)
if(result EQUAL 0)
  execute_process(COMMAND ${host_env} ${CMAKE_COMMAND} --build ${host_tools} -j 8
                  RESULT_VARIABLE result OUTPUT_QUIET)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building the build-time programs of tools/ for this machine failed")
endif()

foreach(tool payload/sonvira_pack_payload icon/sonvira_ico_split version/sonvira_version_resource)
  get_filename_component(name ${tool} NAME)
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${host_tools}/${tool})
endforeach()
