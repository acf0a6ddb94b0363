# kalvesta_json: nlohmann/json (Debian's nlohmann-json3-dev), header only. A cross build
# cannot take /usr/include as a whole, so the headers are reached through a directory of the
# build tree that holds only them.
find_path(KALVESTA_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_json_dir ${CMAKE_BINARY_DIR}/json-include)
if(NOT EXISTS ${_json_dir}/nlohmann)
  file(MAKE_DIRECTORY ${_json_dir})
  file(CREATE_LINK ${KALVESTA_JSON_INCLUDE}/nlohmann ${_json_dir}/nlohmann SYMBOLIC)
endif()
add_library(kalvesta_json INTERFACE)
target_include_directories(kalvesta_json SYSTEM INTERFACE ${_json_dir})
