# Writes a generated file only when its content changed, so that a new
# configure run rebuilds nothing that includes it otherwise.
#
#   write_generated(PATH CONTENT)
include_guard(GLOBAL)

function(write_generated path content)
  get_filename_component(name "${path}" NAME)
  get_filename_component(folder "${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  set(temporary "${CMAKE_BINARY_DIR}/CMakeFiles/${name}.tmp")
  file(WRITE "${temporary}" "${content}")
  file(COPY_FILE "${temporary}" "${path}" ONLY_IF_DIFFERENT)
endfunction()
