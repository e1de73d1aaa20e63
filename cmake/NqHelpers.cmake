# nq_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS unit|e2e|gui] [ENVIRONMENT K=V ...]
#              [WINDOW_MANAGER] [LOCK <name>])
# One test executable; every GoogleTest case becomes its own CTest test so that ctest -j spreads
# them over the cores. Discovery runs when the tests run, not after each build.
# WINDOW_MANAGER: each case runs on an X server of its own with openbox (scripts/with-desktop),
# for faults that only show where a window manager places and frames the windows.
# LOCK (with WINDOW_MANAGER): the cases take turns with every test of the same lock, for a file
# they share.
function(nq_add_gtest name)
  cmake_parse_arguments(T "WINDOW_MANAGER" "LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Window tests share one X server: a window of one test lying over another's would take its
  # clicks or spoil its screen picture, so they take turns while the other tests run beside them.
  set(lock)
  if(T_WINDOW_MANAGER)
    # A private server: nothing to share, so no turn to wait for.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-desktop)
  elseif("gui" IN_LIST T_LABELS)
    set(lock RESOURCE_LOCK x11display)
  endif()
  if(T_LOCK)
    if(NOT T_WINDOW_MANAGER)
      # gtest_discover_tests gives each property a single value: one lock a test.
      message(FATAL_ERROR "${name}: LOCK goes with WINDOW_MANAGER only")
    endif()
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  # An empty ENVIRONMENT would vanish from the property list and take the lock's name as its
  # value, so it is passed only when there is one.
  set(env)
  if(T_ENVIRONMENT)
    set(env ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" ${env} ${lock})
endfunction()

# nq_export_all(<target>): a library whose whole interface is C++ classes shared with other
# libraries of the suite (the platform layer) keeps default visibility.
function(nq_export_all target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
endfunction()

# nq_register_component(<target>): after each build the component library registers itself in the
# build tree's own settings store (build/registry.db) through nqregsvr, so that a program started
# from the build tree with NQ_REGISTRY pointing there finds it. Tests register in their own stores.
function(nq_register_component target)
  add_dependencies(${target} nqregsvr)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env NQ_REGISTRY=${CMAKE_BINARY_DIR}/registry.db
            ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:nqregsvr> /s $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# The program's include lines name their folders and its job folders form no cycle
# (scripts/check-includes). Called from a program's own CMakeLists.txt.
function(nq_check_includes)
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${name}")
  add_test(NAME ${name}_includes
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-includes ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name}_includes PROPERTIES LABELS unit)
endfunction()
