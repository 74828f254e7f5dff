# Turns config/app.json into the host's constants (a generated source) and the
# Windows resource script with its manifest, at configure time: nothing of the
# configuration is read when the application runs.

include(${CMAKE_CURRENT_LIST_DIR}/GeneratedFile.cmake)

function(_json_cpp_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(_json_cpp_bool out value)
  if(value)
    set(${out} "true" PARENT_SCOPE)
  else()
    set(${out} "false" PARENT_SCOPE)
  endif()
endfunction()

function(generate_packaged_config json_file out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json_file}")
  file(READ "${json_file}" json)

  string(JSON product GET "${json}" productName)
  string(JSON version GET "${json}" version)
  string(JSON identifier GET "${json}" identifier)
  string(JSON package_name GET "${json}" package name)
  string(JSON authors GET "${json}" package authors)
  string(JSON company GET "${json}" package company)
  string(JSON description GET "${json}" package description)
  string(JSON dist GET "${json}" build frontendDist)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "config: version \"${version}\" is not major.minor.patch")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch ${CMAKE_MATCH_3})
  if(NOT identifier MATCHES "^[a-z][a-z0-9-]*(\\.[a-z][a-z0-9-]*)+$")
    message(FATAL_ERROR "config: identifier \"${identifier}\" is not reverse-domain")
  endif()

  # Window fields: JSON key, C++ member, kind.
  set(window_fields
    label:label:string url:url:string title:title:string
    width:width:int height:height:int
    minWidth:min_width:optint minHeight:min_height:optint
    maxWidth:max_width:optint maxHeight:max_height:optint
    resizable:resizable:bool maximizable:maximizable:bool minimizable:minimizable:bool
    closable:closable:bool maximized:maximized:bool fullscreen:fullscreen:bool
    visible:visible:bool focus:focus:bool focusable:focusable:bool
    decorations:decorations:bool shadow:shadow:bool transparent:transparent:bool
    backgroundColor:background_color:string
    alwaysOnTop:always_on_top:bool alwaysOnBottom:always_on_bottom:bool
    visibleOnAllWorkspaces:visible_on_all_workspaces:bool skipTaskbar:skip_taskbar:bool
    contentProtected:content_protected:bool dragDropEnabled:drag_drop_enabled:bool
    zoomHotkeysEnabled:zoom_hotkeys_enabled:bool incognito:incognito:bool
    browserExtensionsEnabled:browser_extensions_enabled:bool useHttpsScheme:use_https_scheme:bool
    javascriptEnabled:javascript_enabled:bool autofillEnabled:autofill_enabled:bool)

  set(windows_code "")
  string(JSON window_count LENGTH "${json}" app windows)
  math(EXPR last "${window_count} - 1")
  foreach(i RANGE ${last})
    string(APPEND windows_code "  {\n    shell::WindowConfig w;\n")
    foreach(field IN LISTS window_fields)
      string(REPLACE ":" ";" parts "${field}")
      list(GET parts 0 key)
      list(GET parts 1 member)
      list(GET parts 2 kind)
      string(JSON value ERROR_VARIABLE missing GET "${json}" app windows ${i} ${key})
      if(missing)
        continue()
      endif()
      if(kind STREQUAL "string")
        _json_cpp_string(literal "${value}")
      elseif(kind STREQUAL "bool")
        _json_cpp_bool(literal "${value}")
      else()
        set(literal "${value}")
      endif()
      string(APPEND windows_code "    w.${member} = ${literal};\n")
    endforeach()
    string(APPEND windows_code "    windows.push_back(std::move(w));\n  }\n")
  endforeach()

  set(grant_code "")
  foreach(list_name allow deny)
    string(JSON count LENGTH "${json}" app security grant ${list_name})
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON entry GET "${json}" app security grant ${list_name} ${i})
        _json_cpp_string(literal "${entry}")
        string(APPEND grant_code "  grant.${list_name}.push_back(${literal});\n")
      endforeach()
    endif()
  endforeach()

  string(JSON csp_type TYPE "${json}" app security csp)
  if(csp_type STREQUAL "NULL")
    set(csp_code "std::nullopt")
  else()
    string(JSON csp GET "${json}" app security csp)
    _json_cpp_string(csp_code "${csp}")
  endif()

  set(icons_code "")
  string(JSON icon_count LENGTH "${json}" icons)
  math(EXPR last "${icon_count} - 1")
  foreach(i RANGE ${last})
    string(JSON icon GET "${json}" icons ${i})
    _json_cpp_string(literal "${icon}")
    string(APPEND icons_code "      ${literal},\n")
  endforeach()

  foreach(name product version identifier package_name authors company description dist)
    _json_cpp_string(${name}_literal "${${name}}")
  endforeach()

  write_generated("${out_dir}/app_config.cpp" "\
// Generated from config/app.json by cmake/PackagedConfig.cmake. Do not edit.
#include \"config/app_config.h\"

namespace config {

const Identity& identity() {
  static const Identity value{
      ${product_literal},
      {${major}, ${minor}, ${patch}},
      ${identifier_literal},
      {${package_name_literal}, {${major}, ${minor}, ${patch}}, ${authors_literal}, ${description_literal}},
      ${company_literal},
      ${dist_literal},
      {
${icons_code}      },
  };
  return value;
}

std::vector<shell::WindowConfig> windows() {
  std::vector<shell::WindowConfig> windows;
${windows_code}  return windows;
}

shell::Grant grant() {
  shell::Grant grant;
${grant_code}  return grant;
}

std::optional<std::string> content_security_policy() { return ${csp_code}; }

}  // namespace config
")

  # The Windows build's version record and common-controls manifest.
  set(RC_COMPANY "${company}")
  set(RC_PRODUCT "${product}")
  set(RC_VERSION "${version}")
  set(RC_VERSION_COMMAS "${major},${minor},${patch},0")
  set(RC_PACKAGE "${package_name}")
  set(RC_IDENTIFIER "${identifier}")
  set(RC_DESCRIPTION "${description}")
  get_filename_component(config_dir "${json_file}" DIRECTORY)
  set(RC_ICON "${config_dir}/icons/icon.ico")
  configure_file("${config_dir}/windows/app.rc.in" "${out_dir}/windows/app.rc" @ONLY)
  configure_file("${config_dir}/windows/app.manifest.in" "${out_dir}/windows/app.manifest" @ONLY)
endfunction()
