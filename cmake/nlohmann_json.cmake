# nlohmann/json, header-only, as the target nlohmann_json::nlohmann_json:
# natively its installed package; a cross build (Windows, the page) takes the
# build machine's headers through a folder of links, never the whole of its
# include folder.
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()
# The build machine's own folders by name too: emscripten's toolchain searches
# only its own system folders.
find_path(ZEM_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/local/include /usr/include
          NO_CMAKE_FIND_ROOT_PATH DOC "The folder that holds nlohmann/json.hpp, for a cross build")
if(NOT ZEM_NLOHMANN_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "zemtool needs nlohmann/json's header nlohmann/json.hpp, found nowhere: install it (Debian: nlohmann-json3-dev) or set ZEM_NLOHMANN_JSON_INCLUDE_DIR.")
endif()
set(ZEM_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party_include)
file(MAKE_DIRECTORY ${ZEM_THIRD_PARTY_INCLUDE})
if(NOT EXISTS ${ZEM_THIRD_PARTY_INCLUDE}/nlohmann)
  file(CREATE_LINK ${ZEM_NLOHMANN_JSON_INCLUDE_DIR}/nlohmann ${ZEM_THIRD_PARTY_INCLUDE}/nlohmann SYMBOLIC)
endif()
add_library(zem_nlohmann_json INTERFACE)
target_include_directories(zem_nlohmann_json SYSTEM INTERFACE ${ZEM_THIRD_PARTY_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS zem_nlohmann_json)
