# nlohmann::json is header-only. A native build takes Debian's package; a
# cross build takes the same headers, copied into the build tree, so that the
# build machine's /usr/include never lands on the target's include path.
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()
find_package(nlohmann_json 3 QUIET)
if(nlohmann_json_FOUND)
  return()
endif()
set(SKYQUILL_NLOHMANN_JSON_HEADERS "/usr/include/nlohmann" CACHE PATH
    "Folder of the nlohmann/json headers for a cross build")
if(NOT EXISTS "${SKYQUILL_NLOHMANN_JSON_HEADERS}/json.hpp")
  message(FATAL_ERROR "No nlohmann/json.hpp in ${SKYQUILL_NLOHMANN_JSON_HEADERS} (Debian: nlohmann-json3-dev)")
endif()
set(_nlohmann_include "${CMAKE_BINARY_DIR}/third_party/nlohmann-json/include")
file(COPY "${SKYQUILL_NLOHMANN_JSON_HEADERS}/" DESTINATION "${_nlohmann_include}/nlohmann")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${_nlohmann_include}")
