# Runs protoc over every schema in proto/ and builds two libraries of generated code: proto_gen from the product's
# schemas, which every layer that includes a generated header links, and proto_test_gen from the test schemas
# (proto/vyrop/test/), which only test programs link.
file(GLOB_RECURSE VYROP_PROTO_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/proto ${CMAKE_SOURCE_DIR}/proto/*.proto)
list(SORT VYROP_PROTO_FILES)
set(VYROP_TEST_PROTO_FILES ${VYROP_PROTO_FILES})
list(FILTER VYROP_TEST_PROTO_FILES INCLUDE REGEX "^vyrop/test/")
list(FILTER VYROP_PROTO_FILES EXCLUDE REGEX "^vyrop/test/")
set(gen ${CMAKE_BINARY_DIR}/proto_gen)
file(MAKE_DIRECTORY ${gen})

# vyrop_protoc(out protos...): the generated sources of the given schemas.
function(vyrop_protoc out)
  set(sources "")
  foreach(proto IN LISTS ARGN)
    string(REGEX REPLACE "\\.proto$" "" stem ${proto})
    set(outputs ${gen}/${stem}.pb.cc ${gen}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND protobuf::protoc -I ${CMAKE_SOURCE_DIR}/proto --cpp_out=${gen} ${proto}
      DEPENDS ${CMAKE_SOURCE_DIR}/proto/${proto} protobuf::protoc
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/proto
      COMMENT "protoc ${proto}")
    list(APPEND sources ${gen}/${stem}.pb.cc)
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The descriptor pool cannot list its files, so the build writes the list of the product's schemas down.
set(list_source ${gen}/proto_files.cc)
set(body "#include \"proto_files.h\"\nnamespace proto {\nconst std::vector<std::string_view>& CompiledFiles() {\n  static const std::vector<std::string_view> files = {\n")
foreach(proto IN LISTS VYROP_PROTO_FILES)
  string(APPEND body "      \"${proto}\",\n")
endforeach()
string(APPEND body "  };\n  return files;\n}\n}  // namespace proto\n")
file(CONFIGURE OUTPUT ${list_source} CONTENT "${body}")
file(CONFIGURE OUTPUT ${gen}/proto_files.h CONTENT "#pragma once\n#include <string_view>\n#include <vector>\nnamespace proto {\n// Every .proto file of the product compiled into the program, as paths below proto/.\nconst std::vector<std::string_view>& CompiledFiles();\n}  // namespace proto\n")

# A generated file registers its descriptors from a static initialiser that nothing references, so a static
# archive of them is linked whole; shared, it is one object that every program loads.
vyrop_protoc(product_sources ${VYROP_PROTO_FILES})
if(VYROP_SHARED_LIBS)
  add_library(proto_gen SHARED ${product_sources} ${list_source})
  set(VYROP_PROTO_LINK proto_gen)
else()
  add_library(proto_gen STATIC ${product_sources} ${list_source})
  set(VYROP_PROTO_LINK "$<LINK_LIBRARY:WHOLE_ARCHIVE,proto_gen>")
endif()
target_include_directories(proto_gen PUBLIC ${gen} ${Protobuf_INCLUDE_DIRS})
target_link_libraries(proto_gen PUBLIC protobuf::libprotobuf)

# Test programs take the test schemas' objects directly, so nothing of them is dropped either.
vyrop_protoc(test_sources ${VYROP_TEST_PROTO_FILES})
add_library(proto_test_gen OBJECT ${test_sources})
target_include_directories(proto_test_gen PUBLIC ${gen} ${Protobuf_INCLUDE_DIRS})
target_link_libraries(proto_test_gen PUBLIC ${VYROP_PROTO_LINK})
add_dependencies(proto_test_gen proto_gen)
