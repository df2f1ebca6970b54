# Runs protoc over every schema in proto/ and builds the generated code as one OBJECT library (a shared one when
# the project's libraries are shared).
file(GLOB_RECURSE VYROP_PROTO_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/proto ${CMAKE_SOURCE_DIR}/proto/*.proto)
list(SORT VYROP_PROTO_FILES)
set(gen ${CMAKE_BINARY_DIR}/proto_gen)
set(VYROP_PROTO_INCLUDE ${gen} ${Protobuf_INCLUDE_DIRS})
file(MAKE_DIRECTORY ${gen})

set(sources "")
foreach(proto IN LISTS VYROP_PROTO_FILES)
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

# The descriptor pool cannot list its files, so the build writes the list down.
set(list_source ${gen}/proto_files.cc)
set(body "#include \"proto_files.h\"\nnamespace proto {\nconst std::vector<std::string_view>& CompiledFiles() {\n  static const std::vector<std::string_view> files = {\n")
foreach(proto IN LISTS VYROP_PROTO_FILES)
  string(APPEND body "      \"${proto}\",\n")
endforeach()
string(APPEND body "  };\n  return files;\n}\n}  // namespace proto\n")
file(CONFIGURE OUTPUT ${list_source} CONTENT "${body}")
file(CONFIGURE OUTPUT ${gen}/proto_files.h CONTENT "#pragma once\n#include <string_view>\n#include <vector>\nnamespace proto {\n// Every .proto file compiled into the program, as paths below proto/.\nconst std::vector<std::string_view>& CompiledFiles();\n}  // namespace proto\n")

if(VYROP_SHARED_LIBS)
  add_library(proto_gen SHARED ${sources} ${list_source})
else()
  add_library(proto_gen OBJECT ${sources} ${list_source})
endif()
target_include_directories(proto_gen PUBLIC ${gen} ${Protobuf_INCLUDE_DIRS})
target_link_libraries(proto_gen PUBLIC protobuf::libprotobuf)
