# The values that the shell's page scripts and the host must agree on, read
# from the JSON files that the scripts import, as C++ constants of a
# generated header, at configure time: one place holds each value.
#
#   script_constants(JSON_FILE HEADER NAMESPACE KEY:NAME:KIND...)
#
# KIND is size (a std::size_t) or text (a std::string_view). Uses
# _json_cpp_string of PackagedConfig.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/GeneratedFile.cmake)

function(script_constants json_file header namespace)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json_file}")
  file(READ "${json_file}" json)
  file(RELATIVE_PATH source "${CMAKE_SOURCE_DIR}" "${json_file}")
  set(constants "")
  foreach(entry IN LISTS ARGN)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 key)
    list(GET parts 1 name)
    list(GET parts 2 kind)
    string(JSON value GET "${json}" ${key})
    if(kind STREQUAL "size")
      if(NOT value MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "${source}: ${key} \"${value}\" is no whole number above 0")
      endif()
      string(APPEND constants "inline constexpr std::size_t ${name} = ${value};\n")
    else()
      _json_cpp_string(literal "${value}")
      string(APPEND constants "inline constexpr std::string_view ${name} = ${literal};\n")
    endif()
  endforeach()
  write_generated("${header}" "\
// Generated from ${source} by cmake/PageScripts.cmake. Do not edit.
#pragma once

#include <cstddef>
#include <string_view>

namespace ${namespace} {

${constants}
}  // namespace ${namespace}
")
endfunction()
