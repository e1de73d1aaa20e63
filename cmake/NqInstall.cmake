# The installed suite (cmake --install, any prefix; the Debian package through CPack, /usr):
#   <prefix>/lib/norvaq/         the programs, the libraries they load and their help books,
#                                side by side as in the build tree: each program finds the
#                                others, its resource library and its help books beside itself
#   <prefix>/bin/norvaq-*        a start command per program (a link into lib/norvaq: the
#                                programs take their folder from /proc/self/exe, links resolved)
#   <prefix>/share/applications  the desktop entries
#   <prefix>/share/mime/packages the recorded-data types
#   <prefix>/share/icons/hicolor/scalable/apps  a picture per program
#   /lib/udev/rules.d            the device access rule, for the prefix /usr only (a user prefix
#                                installs it under <prefix>/lib/udev/rules.d, to copy by hand)
# Not installed: the tests, their resource libraries, the benchmarks, the simulators and the
# demo's programs.
set(NQ_INSTALL_DIR lib/norvaq)

set(NQ_INSTALL_PROGRAMS HubCfgTool KVX844DC Curvex NqLauncher NqUpdateTool LensChooser AssistGate
  nqreg nqregsvr)
set(NQ_INSTALL_LIBRARIES
  Nq844UsbSerialEx NqTcpCom844 NqKVX844Comm KVX83C_01_DLL NqKVX832Com NqKVX835Com NqLK32UICom
  NqCryptFunc NqFl CXmlLogFile CXmlLogFileM CFileLkx CFileLk3 CFileXM8 CFileZd3 CFileHzf DVfile2
  NQLISTVIEW PLOTCTL3 NqDataWin nqplatform nqui CP210xRuntime CP210xRuntime6)

# The start commands on the PATH: program, command.
set(NQ_START_COMMANDS
  NqLauncher norvaq-launcher  KVX844DC norvaq-collector  HubCfgTool norvaq-settings
  Curvex norvaq-viewer  NqUpdateTool norvaq-update  LensChooser norvaq-lenschooser
  AssistGate norvaq-support  nqreg nqreg  nqregsvr nqregsvr)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(target IN LISTS NQ_INSTALL_PROGRAMS)
  install(TARGETS ${target} RUNTIME DESTINATION ${NQ_INSTALL_DIR})
endforeach()
foreach(target IN LISTS NQ_INSTALL_LIBRARIES)
  # Loaded by name or through the programs' $ORIGIN, never from the system's library path:
  # no executable bit, as Debian wants of a shared library.
  install(TARGETS ${target} LIBRARY DESTINATION ${NQ_INSTALL_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

# Relative links, made in the build tree and installed as links.
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links})
while(NQ_START_COMMANDS)
  list(POP_FRONT NQ_START_COMMANDS program command)
  file(CREATE_LINK ../${NQ_INSTALL_DIR}/${program} ${links}/${command} SYMBOLIC)
  install(FILES ${links}/${command} DESTINATION bin)
endwhile()

set(desktop ${CMAKE_SOURCE_DIR}/desktop)
install(FILES ${desktop}/norvaq-launcher.desktop ${desktop}/norvaq-collector.desktop
  ${desktop}/norvaq-settings.desktop ${desktop}/norvaq-viewer.desktop
  ${desktop}/norvaq-update.desktop ${desktop}/norvaq-lenschooser.desktop
  DESTINATION share/applications)
install(FILES ${desktop}/norvaq.xml DESTINATION share/mime/packages)
file(GLOB icons ${desktop}/icons/*.svg)
install(FILES ${icons} DESTINATION share/icons/hicolor/scalable/apps)

# Where udev reads rules is outside any prefix but the system's own; the prefix is known only
# when the install runs (CPack installs with /usr whatever the tree was configured with).
set(rule ${CMAKE_SOURCE_DIR}/udev/70-norvaq-loggers.rules)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(nq_udev_dir /lib/udev/rules.d)
  else()
    set(nq_udev_dir \"\${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d\")
  endif()
  file(INSTALL DESTINATION \"\${nq_udev_dir}\" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \"${rule}\")
")

include(${CMAKE_SOURCE_DIR}/packaging/NqPackage.cmake)
