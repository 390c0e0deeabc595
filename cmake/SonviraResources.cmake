# sonvira_add_resources(<library> <list-file>)
#
# Builds an object library that carries every resource of <list-file> inside the binary
# (assembler .incbin, so a megabyte archive costs no compile time) together with the table
# that FindResourceW searches. Each line of the list is
#
#   TYPE  NUMBER  LANGUAGE  FILE  [TARGET]
#
# TYPE is a named type (XML, PNG) or one of RCDATA, ICON, GROUP_ICON, VERSION, MANIFEST.
# FILE is relative to the list's folder, or to the build tree when it starts with
# "@BUILD@/"; TARGET names the target that generates it. '#' starts a comment.
#
# On Windows the same list becomes a resource script compiled by windres, each resource the
# file's bytes as they stand, so the program file carries exactly what the Linux build embeds.
function(sonvira_add_resources library list_file)
  get_filename_component(list_dir "${list_file}" DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" lines)

  set(numeric_RCDATA 10)
  set(numeric_ICON 3)
  set(numeric_GROUP_ICON 14)
  set(numeric_VERSION 16)
  set(numeric_MANIFEST 24)

  set(asm "")
  set(rc "")
  set(externs "")
  set(entries "")
  set(files "")
  set(generators "")
  set(n 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    separate_arguments(fields UNIX_COMMAND "${line}")
    list(LENGTH fields count)
    if(count LESS 4)
      message(FATAL_ERROR "${list_file}: bad resource line '${line}'")
    endif()
    list(GET fields 0 type)
    list(GET fields 1 number)
    list(GET fields 2 language)
    list(GET fields 3 path)
    if(count GREATER 4)
      list(GET fields 4 generator)
      list(APPEND generators ${generator})
    endif()
    if(path MATCHES "^@BUILD@/(.*)$")
      set(path "${CMAKE_BINARY_DIR}/${CMAKE_MATCH_1}")
    elseif(NOT IS_ABSOLUTE "${path}")
      set(path "${list_dir}/${path}")
    endif()
    list(APPEND files "${path}")

    math(EXPR primary_language "${language} & 0x3FF")
    math(EXPR sub_language "${language} >> 10")
    if(DEFINED numeric_${type})
      set(rc_type ${numeric_${type}})
    else()
      set(rc_type ${type})
    endif()
    string(APPEND rc "LANGUAGE ${primary_language}, ${sub_language}\n${number} ${rc_type} \"${path}\"\n")

    if(DEFINED numeric_${type})
      set(type_name "nullptr")
      set(type_id ${numeric_${type}})
    else()
      set(type_name "L\"${type}\"")
      set(type_id 0)
    endif()
    set(sym "sonvira_resource_${n}")
    string(APPEND asm "    .balign 16\n    .globl ${sym}\n${sym}:\n    .incbin \"${path}\"\n    .globl ${sym}_end\n${sym}_end:\n")
    string(APPEND externs "extern \"C\" const unsigned char ${sym}[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
    string(APPEND entries "    {${type_name}, ${type_id}, ${number}, ${language}, ${sym}, ${sym}_end},\n")
    math(EXPR n "${n} + 1")
  endforeach()

  set(out "${CMAKE_CURRENT_BINARY_DIR}/${library}")
  if(WIN32)
    file(CONFIGURE OUTPUT "${out}/resources.rc" CONTENT
         "// Generated from ${list_file}: each resource is a file's bytes.\n${rc}")
    add_library(${library} OBJECT "${out}/resources.rc")
    set_source_files_properties("${out}/resources.rc" PROPERTIES OBJECT_DEPENDS "${files}")
  else()
    file(CONFIGURE OUTPUT "${out}/resources.S" CONTENT
         "    .section .rodata\n${asm}    .section .note.GNU-stack,\"\",@progbits\n")
    if(n EQUAL 0)
      set(entries "    {nullptr, 0, 0, 0, nullptr, nullptr},\n")
    endif()
    file(CONFIGURE OUTPUT "${out}/resources.cpp" CONTENT
         "#include \"resource_module.h\"\n\n${externs}\nstatic const ResourceEntry kEntries[] = {\n${entries}};\n\nconst ResourceModule sonvira_executable_resources = {kEntries, ${n}};\n")

    add_library(${library} OBJECT "${out}/resources.S" "${out}/resources.cpp")
    target_link_libraries(${library} PUBLIC sonvira_platform)
    set_source_files_properties("${out}/resources.S" PROPERTIES OBJECT_DEPENDS "${files}")
  endif()
  if(generators)
    list(REMOVE_DUPLICATES generators)
    add_dependencies(${library} ${generators})
  endif()
endfunction()
