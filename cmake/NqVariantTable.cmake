# nq_add_variant_resource_library(<name> TABLE <file> [SET <id>=<text>...] [EVERY_PERCENT <text>]
#                                 [OUTPUT_DIRECTORY <dir>])
#   A resource library (see NqResources.cmake) made from a program's own table with some texts
#   replaced, for tests that must see the program under other texts: SET gives an id a new
#   text; EVERY_PERCENT replaces every text that holds a "%" (what a careless or hostile
#   translation may do to the texts used as patterns). The table is made at build time, so the
#   library follows the program's table.
#
# Run as a script (cmake -P) this file writes the table; that is how the function uses it.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${NQ_VARIANT_IN}" text)
  if(DEFINED NQ_VARIANT_PERCENT)
    string(REGEX REPLACE "(^|\n)([0-9]+)\t[^\n]*%[^\n]*" "\\1\\2\t${NQ_VARIANT_PERCENT}" text "${text}")
  endif()
  foreach(pair IN LISTS NQ_VARIANT_SET)
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} id)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${pair}" ${from} -1 value)
    string(REGEX REPLACE "(^|\n)${id}\t[^\n]*" "\\1${id}\t${value}" text "${text}")
  endforeach()
  file(WRITE "${NQ_VARIANT_OUT}.tmp" "${text}")
  file(COPY_FILE "${NQ_VARIANT_OUT}.tmp" "${NQ_VARIANT_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${NQ_VARIANT_OUT}.tmp")
  return()
endif()

set(NQ_VARIANT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(nq_add_variant_resource_library name)
  cmake_parse_arguments(V "" "TABLE;EVERY_PERCENT;OUTPUT_DIRECTORY" "SET" ${ARGN})
  get_filename_component(table "${V_TABLE}" ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.strings)
  set(args -DNQ_VARIANT_IN=${table} -DNQ_VARIANT_OUT=${out})
  if(V_SET)
    string(REPLACE ";" "\\;" set "${V_SET}")
    list(APPEND args "-DNQ_VARIANT_SET=${set}")
  endif()
  if(DEFINED V_EVERY_PERCENT)
    list(APPEND args "-DNQ_VARIANT_PERCENT=${V_EVERY_PERCENT}")
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} ${args} -P ${NQ_VARIANT_SCRIPT}
    DEPENDS ${table} ${NQ_VARIANT_SCRIPT}
    COMMENT "Variant string table ${name}"
    VERBATIM)
  if(V_OUTPUT_DIRECTORY)
    nq_add_resource_library(${name} TABLE ${out} OUTPUT_DIRECTORY ${V_OUTPUT_DIRECTORY})
  else()
    nq_add_resource_library(${name} TABLE ${out})
  endif()
endfunction()
