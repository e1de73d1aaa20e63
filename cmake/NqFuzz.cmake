# nq_add_fuzz(<name> [SOURCE <entry.cpp>] [CORPUS <dir>] [LIBS ...] [INCLUDES ...] [DEFINITIONS ...])
# One fuzz entry: a file defining LLVMFuzzerTestOneInput over the real parsing code, and its seed
# corpus. The normal build makes <name>_corpus, a unit test that replays every seed through the
# entry under the sanitizers of that build; with NQ_FUZZ on (clang), it also makes the libFuzzer
# program <name>_fuzz. SOURCE defaults to tests/fuzz/<name>.cpp, CORPUS to tests/fuzz/<name>.
set(NQ_FUZZ_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/fuzz)

function(nq_add_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS;INCLUDES;DEFINITIONS" ${ARGN})
  if(NOT F_SOURCE)
    set(F_SOURCE tests/fuzz/${name}.cpp)
  endif()
  if(NOT F_CORPUS)
    set(F_CORPUS tests/fuzz/${name})
  endif()
  cmake_path(ABSOLUTE_PATH F_CORPUS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})

  nq_add_gtest(${name}_corpus
    SOURCES ${F_SOURCE} ${NQ_FUZZ_SUPPORT}/replay_test.cpp
    LIBS ${F_LIBS}
    ENVIRONMENT NQ_CORPUS=${F_CORPUS})
  target_include_directories(${name}_corpus PRIVATE ${NQ_FUZZ_SUPPORT} ${F_INCLUDES})
  target_compile_definitions(${name}_corpus PRIVATE NQ_FUZZ_ENTRY=${name}Fuzz ${F_DEFINITIONS})

  if(NQ_FUZZ)
    add_executable(${name}_fuzz ${F_SOURCE})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
    target_include_directories(${name}_fuzz PRIVATE ${NQ_FUZZ_SUPPORT} ${F_INCLUDES})
    target_compile_definitions(${name}_fuzz PRIVATE ${F_DEFINITIONS})
    set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(nq_fuzz_all ${name}_fuzz)
    set_property(GLOBAL APPEND PROPERTY NQ_FUZZ_ENTRIES "${name}\t${F_CORPUS}")
  endif()
endfunction()

if(NQ_FUZZ)
  # Every library an entry links is instrumented too, or the fuzzer would see no coverage there.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(nq_fuzz_all)
  # The list scripts/fuzz runs: one line per entry, its name and its seed corpus.
  function(_nq_fuzz_manifest)
    get_property(entries GLOBAL PROPERTY NQ_FUZZ_ENTRIES)
    list(JOIN entries "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/entries.tsv "${text}\n")
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _nq_fuzz_manifest)
endif()
