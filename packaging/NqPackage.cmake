# The Debian package of the installed suite (scripts/package), made by CPack's DEB generator
# from the same install rules, so that the package is the tree already built. Run
#   cpack --config <build>/CPackConfig.cmake -B <folder>
set(NQ_PACKAGE_NAME norvaq-suite)
set(NQ_PACKAGE_VERSION 1.0.0)
set(NQ_PACKAGE_DOC share/doc/${NQ_PACKAGE_NAME})

# What Debian asks of every package beside its files: the copyright and the changelog,
# compressed without a time stamp so that two builds give the same bytes.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
execute_process(COMMAND gzip -9 -n -c ${changelog}
  OUTPUT_FILE ${CMAKE_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${NQ_PACKAGE_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NQ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${NQ_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "NORVAQ CORPORATION")
set(CPACK_PACKAGE_CONTACT "Norvaq logger suite maintainers <suite@norvaq.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop software of the Norvaq wireless data loggers")
set(CPACK_PACKAGE_DESCRIPTION
  "The settings utility, the collector manager, the graph viewer, the\n\
launcher and the update checker of the Norvaq wireless data loggers, with\n\
the device libraries that talk to the KVX844DC base unit and handheld\n\
collector and to the USB loggers over their USB serial ports, the\n\
recorded-data file libraries and the graph and list controls.\n\
.\n\
The programs register their controls and document types in each user's\n\
settings store at their first start. A udev rule gives the logged-in user\n\
access to the devices.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs take the toolkit's Japanese texts from wx's catalogue and hand documents and web
# pages to the desktop through xdg-open; neither shows in their libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "wx3.2-i18n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/NoLdconfig.cmake)
include(CPack)

# The package test (label e2e): the package of this tree, unpacked and used by a fresh user.
if(BUILD_TESTING)
  add_executable(nqpackage_graph_probe ${CMAKE_CURRENT_LIST_DIR}/tests/GraphCommandProbe.cpp)
  target_link_libraries(nqpackage_graph_probe PRIVATE KVX844DCCore)
  # Beside the libraries, as the demo program: the test copies both into the unpacked tree,
  # where they find the packaged libraries through $ORIGIN.
  add_test(NAME NqPackage.UnpackedSuiteWorksForAFreshUser
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-desktop ${CMAKE_CURRENT_LIST_DIR}/tests/package_test.sh
            ${CMAKE_BINARY_DIR})
  set_tests_properties(NqPackage.UnpackedSuiteWorksForAFreshUser PROPERTIES
    LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
