# The build by layers: each top folder of the layout is one library, built from the sources of its whole subtree,
# with one test program of every *_test.cpp below it.
set(VYROP_WARNINGS -Wall -Wextra -Wpedantic)
include(GoogleTest)

# The rank of each layer: a layer links, includes and starts only the layers of lower rank.
set(VYROP_LAYERS platform security consensus sdk operator)

# vyrop_layer(DEPS ... [EXCLUDE file...] [ALONE test...]): the library named after this folder, from every *.cpp
# below it that is not a test, linked to DEPS (the layers below and the outside libraries it uses); and its test
# program. A test file that replaces process-wide functions (a counting operator new) would change every other
# test of the program: each ALONE file is a program of its own.
function(vyrop_layer)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;ALONE" ${ARGN})
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(tests ${sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  add_library(${name} ${VYROP_LIBRARY_KIND} ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${VYROP_WARNINGS})
  # Sources of any layer may include generated headers (those of the layers that link the generated code):
  # generate them first.
  add_dependencies(${name} proto_gen)
  if(NOT VYROP_TESTS)
    return()
  endif()
  list(FIND VYROP_LAYERS ${name} rank)
  foreach(test IN LISTS ARG_ALONE)
    get_filename_component(stem ${test} NAME_WE)
    set(test ${CMAKE_CURRENT_SOURCE_DIR}/${test})
    list(REMOVE_ITEM tests ${test})
    vyrop_test(NAME ${name}_${stem} SOURCES ${test} DEPS ${name} RANK ${rank})
  endforeach()
  if(tests)
    vyrop_test(NAME ${name}_tests SOURCES ${tests} DEPS ${name} RANK ${rank})
  endif()
endfunction()

# vyrop_test(NAME name SOURCES ... DEPS ... RANK n): one GoogleTest program whose main starts the layers up to
# rank n; each of its tests is its own ctest entry, so ctest runs them in parallel and names the one that fails.
function(vyrop_test)
  cmake_parse_arguments(ARG "" "NAME;RANK" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} proto_test_gen test_support)
  target_compile_options(${ARG_NAME} PRIVATE ${VYROP_WARNINGS})
  target_compile_definitions(${ARG_NAME} PRIVATE VYROP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VYROP_TEST_RANK=${ARG_RANK})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
endfunction()
