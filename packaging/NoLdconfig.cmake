# Run by cpack once the package is made (CPACK_POST_BUILD_SCRIPTS). CPack adds postinst and
# postrm scripts calling ldconfig to any package with shared libraries under /usr/lib, but the
# suite's libraries sit in a folder of their own that the dynamic linker never searches (the
# programs find them through $ORIGIN): the package runs nothing as root. Only the control member
# is rewritten, without the two scripts; the files stay as packed.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(work ${deb}.control)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/tree)
  execute_process(COMMAND ar t ${deb} OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "control\\.tar[.a-z]*" member "${members}")
  execute_process(COMMAND ar x ${deb} ${member} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar -xf ${work}/${member} -C ${work}/tree COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${work}/tree/postinst ${work}/tree/postrm ${work}/${member})
  file(GLOB entries RELATIVE ${work}/tree ${work}/tree/*)
  list(TRANSFORM entries PREPEND ./)
  list(SORT entries)
  execute_process(COMMAND tar --owner=0 --group=0 --numeric-owner --format=gnu -czf
                          ${work}/${member} ${entries}
                  WORKING_DIRECTORY ${work}/tree COMMAND_ERROR_IS_FATAL ANY)
  # Replaced in place: the member keeps its position after debian-binary.
  execute_process(COMMAND ar r ${deb} ${member} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${work})
endforeach()
