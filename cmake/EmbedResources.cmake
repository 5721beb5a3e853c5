# Embeds every asset file assets/<TYPE>/<NAME>.<ext> into a generated C++ table of
# (type, name, bytes). The given target is an INTERFACE library: every program that
# links it compiles the table in.
#
# The table is regenerated whenever an asset changes; adding or removing an asset
# re-runs the configure step (CONFIGURE_DEPENDS), which updates the file list.

set(_WL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Files the build writes itself are given as EXTRA <dir>/<TYPE>/<NAME>.<ext> and join the
# table the same way.
function(wl_embed_resources target assetsDir)
  cmake_parse_arguments(PARSE_ARGV 2 _embed "" "" "EXTRA")
  file(GLOB _assets LIST_DIRECTORIES false CONFIGURE_DEPENDS "${assetsDir}/*/*")
  list(SORT _assets)
  list(APPEND _assets ${_embed_EXTRA})
  set(_out ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
  set(_list ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.list)
  string(REPLACE ";" "\n" _listText "${_assets}")
  file(CONFIGURE OUTPUT ${_list} CONTENT "${_listText}\n")
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DWL_EMBED_LIST=${_list} -DWL_EMBED_OUT=${_out} -P ${_WL_EMBED_SCRIPT}
    DEPENDS ${_assets} ${_list} ${_WL_EMBED_SCRIPT}
    COMMENT "Embedding ${assetsDir}"
    VERBATIM)
  add_custom_target(${target}_table DEPENDS ${_out})
  target_sources(${target} INTERFACE ${_out})
  add_dependencies(${target} ${target}_table)
endfunction()

# Script mode: write the table.
if(CMAKE_SCRIPT_MODE_FILE AND WL_EMBED_LIST AND WL_EMBED_OUT)
  file(STRINGS ${WL_EMBED_LIST} _files)
  set(_body "")
  set(_rows "")
  set(_index 0)
  foreach(_file IN LISTS _files)
    if(_file STREQUAL "")
      continue()
    endif()
    get_filename_component(_dir ${_file} DIRECTORY)
    get_filename_component(_type ${_dir} NAME)
    get_filename_component(_name ${_file} NAME_WE)
    file(READ ${_file} _hex HEX)
    string(LENGTH "${_hex}" _hexLength)
    math(EXPR _size "${_hexLength} / 2")
    if(_size EQUAL 0)
      set(_bytes "0")
    else()
      # 32 bytes to a line keeps the file readable for compilers and people.
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
      string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
    endif()
    string(APPEND _body "alignas(4) const std::uint8_t data${_index}[] = {\n${_bytes}};\n")
    string(APPEND _rows "    {\"${_type}\", \"${_name}\", data${_index}, ${_size}},\n")
    math(EXPR _index "${_index} + 1")
  endforeach()
  if(_index EQUAL 0)
    set(_rows "    {\"\", \"\", nullptr, 0},\n")
  endif()
  file(WRITE ${WL_EMBED_OUT}.tmp
"// Generated from the assets folder; do not edit.
#include <cstdint>
#include <span>

#include \"platform/core/Resources.h\"

namespace {
${_body}
const TEmbeddedResource table[] = {
${_rows}};
}  // namespace

std::span<const TEmbeddedResource> EmbeddedResources() {
    return {table, ${_index}};
}
")
  file(COPY_FILE ${WL_EMBED_OUT}.tmp ${WL_EMBED_OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${WL_EMBED_OUT}.tmp)
endif()
