# String tables (see platform/include/nq/resources.h for the table format).
#
# nq_add_string_table(<target> TABLE <file> FUNCTION <name>)
#   Compiles the table into <target>. The generated source defines
#       const nq::resources::StringTable& <name>();
#   which parses the table once, on first use; the target's code declares it and passes it to
#   nq::resources::loadString. <target> must link nqplatform.
#
# nq_add_resource_library(<name> TABLE <file> [OUTPUT_DIRECTORY <dir>])
#   Builds the resource library <name>.so from a table of the same format, by default beside
#   the programs (bin/), where a program looks for it.
#
# Both check the table when they generate the source: a line that is neither blank, a comment
# nor "<decimal id><TAB>text", or an id given twice, stops the build.
#
# Run as a script (cmake -P) this file generates the source; that is how the two functions
# use it at build time.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${NQ_RES_TABLE}" text)
  string(REGEX MATCH "(^|\n)([^#0-9\r\n]|[0-9]+[^0-9\t])[^\n]*" bad "${text}")
  if(bad)
    string(STRIP "${bad}" bad)
    message(FATAL_ERROR "${NQ_RES_TABLE}: not a string-table line: ${bad}")
  endif()
  # The program keeps the first text of an id and drops the others without a word, so a table
  # grown from two branches could lose a text nobody sees go.
  string(REGEX MATCHALL "(^|\n)[0-9]+\t" ids "${text}")
  list(TRANSFORM ids STRIP)
  list(TRANSFORM ids REPLACE "^0+([0-9])" "\\1")
  list(SORT ids COMPARE NATURAL)
  set(previous "")
  foreach(id IN LISTS ids)
    if(id STREQUAL previous)
      message(FATAL_ERROR "the id ${id} is given twice: ${NQ_RES_TABLE}")
    endif()
    set(previous "${id}")
  endforeach()
  file(READ "${NQ_RES_TABLE}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(head "// Generated from ${NQ_RES_TABLE} by cmake/NqResources.cmake; do not edit.\n")
  if(NQ_RES_KIND STREQUAL "program")
    set(body "#include \"nq/resources.h\"\n\nnamespace {\nconst unsigned char kTable[] = {\n    ${bytes}0};\n}  // namespace\n\nconst nq::resources::StringTable& ${NQ_RES_FUNCTION}() {\n    static const nq::resources::StringTable table = nq::resources::StringTable::parse(\n        std::string_view(reinterpret_cast<const char*>(kTable), sizeof kTable - 1));\n    return table;\n}\n")
  else()
    set(body "#include <cstddef>\n\nnamespace {\nconst unsigned char kTable[] = {\n    ${bytes}0};\n}  // namespace\n\nextern \"C\" __attribute__((visibility(\"default\"))) const char* NqResourceStringTable(\n    std::size_t* size) {\n    *size = sizeof kTable - 1;\n    return reinterpret_cast<const char*>(kTable);\n}\n")
  endif()
  file(WRITE "${NQ_RES_OUTPUT}.tmp" "${head}${body}")
  file(COPY_FILE "${NQ_RES_OUTPUT}.tmp" "${NQ_RES_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${NQ_RES_OUTPUT}.tmp")
  return()
endif()

set(NQ_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(_nq_generate_table_source out kind table function)
  get_filename_component(table "${table}" ABSOLUTE)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DNQ_RES_TABLE=${table} -DNQ_RES_OUTPUT=${out}
            -DNQ_RES_KIND=${kind} -DNQ_RES_FUNCTION=${function} -P ${NQ_RESOURCES_SCRIPT}
    DEPENDS ${table} ${NQ_RESOURCES_SCRIPT}
    COMMENT "String table ${table}"
    VERBATIM)
endfunction()

function(nq_add_string_table target)
  cmake_parse_arguments(R "" "TABLE;FUNCTION" "" ${ARGN})
  if(NOT R_TABLE OR NOT R_FUNCTION)
    message(FATAL_ERROR "nq_add_string_table(${target}): TABLE and FUNCTION are required")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${R_FUNCTION}.cpp)
  _nq_generate_table_source(${out} program ${R_TABLE} ${R_FUNCTION})
  target_sources(${target} PRIVATE ${out})
endfunction()

function(nq_add_resource_library name)
  cmake_parse_arguments(R "" "TABLE;OUTPUT_DIRECTORY" "" ${ARGN})
  if(NOT R_TABLE)
    message(FATAL_ERROR "nq_add_resource_library(${name}): TABLE is required")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
  _nq_generate_table_source(${out} library ${R_TABLE} -)
  add_library(${name} MODULE ${out})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name})
  if(R_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${R_OUTPUT_DIRECTORY})
  endif()
endfunction()

# The platform's own tests load a small resource library beside their program; it is defined
# here, once every folder has been read, because the platform folder builds its tests by pattern.
function(_nq_resources_platform_test)
  nq_add_resource_library(NqResourcesTest
    TABLE ${CMAKE_SOURCE_DIR}/platform/tests/ResourcesTest.strings
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(nqplatform_tests NqResourcesTest)
  add_test(NAME NqResources.AnIdGivenTwiceStopsTheBuild
    COMMAND ${CMAKE_COMMAND} -DNQ_RES_TABLE=${CMAKE_SOURCE_DIR}/platform/tests/ResourcesTwice.strings
            -DNQ_RES_OUTPUT=${CMAKE_BINARY_DIR}/tests/ResourcesTwice.cpp -DNQ_RES_KIND=program
            -DNQ_RES_FUNCTION=Twice -P ${NQ_RESOURCES_SCRIPT})
  set_tests_properties(NqResources.AnIdGivenTwiceStopsTheBuild PROPERTIES LABELS unit
    PASS_REGULAR_EXPRESSION "the id 7 is given twice")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _nq_resources_platform_test)
