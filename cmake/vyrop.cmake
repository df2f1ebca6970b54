# Helpers every folder uses, so each CMakeLists.txt only names what the folder depends on.
set(VYROP_WARNINGS -Wall -Wextra -Wpedantic)

# The library of a folder is named after its path: sdk/types -> sdk_types.
function(vyrop_folder_name out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Generated protobuf code is linked as objects into every program so that no descriptor is dropped (or, with
# shared libraries, as the one shared object every program loads whole).
function(vyrop_program target)
  if(VYROP_SHARED_LIBS)
    target_link_libraries(${target} PRIVATE proto_gen)
  else()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:proto_gen>)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${VYROP_PROTO_INCLUDE})
  target_link_libraries(${target} PRIVATE protobuf::libprotobuf)
  target_compile_options(${target} PRIVATE ${VYROP_WARNINGS})
endfunction()

# vyrop_library(DEPS ... [TEST_DEPS ...] [EXCLUDE file...]): the folder's library from its *.cpp files, and one
# GoogleTest program per *_test.cpp file, each run by ctest.
function(vyrop_library)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  vyrop_folder_name(name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(REMOVE_ITEM sources ${tests} ${ARG_EXCLUDE})
  if(sources)
    add_library(${name} ${VYROP_LIBRARY_KIND} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${VYROP_PROTO_INCLUDE})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${VYROP_WARNINGS})
    # Sources may include generated headers: generate them first.
    add_dependencies(${name} proto_gen)
  else()
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${VYROP_PROTO_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(NOT VYROP_TESTS)
    return()
  endif()
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    vyrop_test(NAME ${name}_${stem} SOURCES ${test} DEPS ${name} ${ARG_TEST_DEPS})
  endforeach()
endfunction()

# vyrop_test(NAME name SOURCES ... DEPS ...): one GoogleTest program run by ctest.
function(vyrop_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  add_dependencies(${ARG_NAME} proto_gen)
  vyrop_program(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} test_main GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE VYROP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 900)
endfunction()
