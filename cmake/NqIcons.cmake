# nq_add_svg_icon(<target> FILE <picture.svg> FUNCTION <name>)
#   Compiles the picture's text into <target>; the generated source defines
#       const char* <name>();
#   which returns it, for nq::ui::iconsFromSvg. The same file is the icon installed for the
#   desktop, so the window and the menu show one picture.
function(nq_add_svg_icon target)
  cmake_parse_arguments(I "" "FILE;FUNCTION" "" ${ARGN})
  if(NOT I_FILE OR NOT I_FUNCTION)
    message(FATAL_ERROR "nq_add_svg_icon(${target}): FILE and FUNCTION are required")
  endif()
  get_filename_component(file "${I_FILE}" ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} svg)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${I_FUNCTION}.cpp)
  set(text "// Generated from ${file} by cmake/NqIcons.cmake; do not edit.\nconst char* ${I_FUNCTION}() {\n    return R\"svg(${svg})svg\";\n}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
