# Helpers shared by the format libraries; included by each format folder's CMakeLists.txt,
# which may come first, so the target is defined once.
set(NQ_FORMATS_TESTING ${CMAKE_CURRENT_LIST_DIR}/testing)
if(NOT TARGET nqformats_common)
  add_library(nqformats_common STATIC
    ${CMAKE_CURRENT_LIST_DIR}/src/file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/lkdate.cpp)
  target_include_directories(nqformats_common PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
  target_link_libraries(nqformats_common PUBLIC nqplatform)
endif()

# nq_format_tests(<lib> SOURCES ... [LIBS ...]): the library's unit tests, and its fuzz entry
# tests/fuzz_reader.cpp with the seed corpus tests/corpus (<lib>_corpus, <lib>_fuzz).
function(nq_format_tests lib)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  nq_add_gtest(${lib}_tests SOURCES ${F_SOURCES} LIBS ${lib} nqformats_common ${F_LIBS})
  target_include_directories(${lib}_tests PRIVATE ${NQ_FORMATS_TESTING})
  nq_add_fuzz(${lib} SOURCE tests/fuzz_reader.cpp CORPUS tests/corpus
    LIBS ${lib} nqformats_common ${F_LIBS} INCLUDES ${NQ_FORMATS_TESTING})
endfunction()

# The libxml2 set-up of the XML formats (Shift_JIS as CP932, error capture), apart from the
# binary formats' helpers so that only XML libraries link libxml2.
if(NOT TARGET nqformats_xml)
  find_package(LibXml2 REQUIRED)
  add_library(nqformats_xml STATIC ${CMAKE_CURRENT_LIST_DIR}/src/xml.cpp)
  target_include_directories(nqformats_xml PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
  target_link_libraries(nqformats_xml PUBLIC LibXml2::LibXml2)
endif()
