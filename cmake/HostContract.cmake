# Turns config/host_contract.json, the contract between the page and the host,
# into the host's names (host_contract.h) at configure time: each command's
# name, its arguments and the kind of its answer, and the capabilities a page
# interface may state. The page reads the same file
# (frontend/data/store/hostContract.ts), so that a name both sides use is
# written once.

include(${CMAKE_CURRENT_LIST_DIR}/GeneratedFile.cmake)

# The keys of the JSON object `object`.
function(_json_keys out object)
  set(keys "")
  string(JSON count LENGTH "${object}")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${object}" ${i})
      list(APPEND keys "${key}")
    endforeach()
  endif()
  set(${out} "${keys}" PARENT_SCOPE)
endfunction()

# The C++ name of a name of the table: camelCase becomes snake_case.
function(_contract_identifier out name)
  string(REGEX REPLACE "([A-Z])" "_\\1" snake "${name}")
  string(TOLOWER "${snake}" snake)
  if(NOT snake MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "host contract: \"${name}\" is no name")
  endif()
  set(${out} "${snake}" PARENT_SCOPE)
endfunction()

# The kind that the one key of an argument's or an answer's entry names.
function(_contract_kind out entry allowed where)
  string(JSON keys LENGTH "${entry}")
  if(NOT keys EQUAL 1)
    message(FATAL_ERROR "host contract: ${where} names ${keys} kinds, not one")
  endif()
  string(JSON kind MEMBER "${entry}" 0)
  if(NOT kind IN_LIST allowed)
    message(FATAL_ERROR "host contract: ${where} is of kind \"${kind}\", not one of ${allowed}")
  endif()
  set(${out} "${kind}" PARENT_SCOPE)
endfunction()

function(generate_host_contract json_file out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json_file}")
  file(READ "${json_file}" json)

  set(commands_code "")
  set(table_code "")
  string(JSON commands GET "${json}" commands)
  _json_keys(command_names "${commands}")
  list(LENGTH command_names command_count)
  foreach(command IN LISTS command_names)
    _contract_identifier(id "${command}")
    if(NOT id STREQUAL command)
      message(FATAL_ERROR "host contract: the command \"${command}\" is not named in lower snake case")
    endif()
    string(APPEND commands_code "namespace ${id} {\ninline constexpr std::string_view name = \"${command}\";\n")
    string(JSON arguments GET "${commands}" ${command} arguments)
    _json_keys(argument_names "${arguments}")
    foreach(argument IN LISTS argument_names)
      _contract_identifier(argument_id "${argument}")
      if(argument_id MATCHES "^(name|answer)$")
        message(FATAL_ERROR "host contract: ${command} has an argument named \"${argument}\"")
      endif()
      string(JSON entry GET "${arguments}" ${argument})
      _contract_kind(kind "${entry}" "text;optionalText" "${command}'s argument ${argument}")
      string(APPEND commands_code "inline constexpr Argument ${argument_id}{\"${argument}\", Kind::${kind}};\n")
    endforeach()
    string(JSON entry GET "${commands}" ${command} answer)
    _contract_kind(kind "${entry}" "text;null;numberOrNull" "${command}'s answer")
    string(APPEND commands_code "inline constexpr Kind answer = Kind::${kind};\n}  // namespace ${id}\n\n")
    string(APPEND table_code "    Command{${id}::name, ${id}::answer},\n")
  endforeach()

  set(capabilities_code "")
  string(JSON capabilities GET "${json}" capabilities)
  _json_keys(capability_names "${capabilities}")
  foreach(capability IN LISTS capability_names)
    _contract_identifier(id "${capability}")
    string(APPEND capabilities_code "inline constexpr std::string_view ${id} = \"${capability}\";\n")
  endforeach()

  write_generated("${out_dir}/host_contract.h" "\
// Generated from config/host_contract.json by cmake/HostContract.cmake. Do not edit.
// The contract between the page and the host: the commands the page may send,
// with their arguments and the kind of their answers, and the capabilities a
// page interface may state.
#pragma once

#include <array>
#include <string_view>

namespace contract {

// What an argument or an answer is.
enum class Kind { text, optionalText, null, numberOrNull };

struct Argument {
  std::string_view name;
  Kind kind;
};

struct Command {
  std::string_view name;
  Kind answer;
};

${commands_code}// Every command, in the order of their names.
inline constexpr std::array<Command, ${command_count}> commands{
${table_code}};

// What a page interface may state it does, beside its invoke function.
namespace capabilities {
${capabilities_code}}  // namespace capabilities

}  // namespace contract
")
endfunction()
