# Header-only libraries from the build machine's Debian packages
# (nlohmann-json3-dev, rapidjson-dev). A native build takes them where they
# are; a cross build copies the headers into the build tree, so that the
# build machine's /usr/include never lands on the target's include path.
include_guard(GLOBAL)

set(SKYQUILL_HOST_INCLUDE_DIR "/usr/include" CACHE PATH
    "Where a cross build copies header-only libraries from")

# skyquill_header_only_include(VAR FOLDER), in a cross build: VAR := an
# include folder that holds FOLDER (e.g. rapidjson) and nothing else of the
# build machine.
function(skyquill_header_only_include out_var folder)
  if(NOT IS_DIRECTORY "${SKYQUILL_HOST_INCLUDE_DIR}/${folder}")
    message(FATAL_ERROR "No ${SKYQUILL_HOST_INCLUDE_DIR}/${folder} for the cross build")
  endif()
  set(include_dir "${CMAKE_BINARY_DIR}/third_party/${folder}/include")
  file(COPY "${SKYQUILL_HOST_INCLUDE_DIR}/${folder}" DESTINATION "${include_dir}")
  set(${out_var} "${include_dir}" PARENT_SCOPE)
endfunction()

if(NOT TARGET nlohmann_json::nlohmann_json)
  if(CMAKE_CROSSCOMPILING)
    skyquill_header_only_include(_nlohmann_include nlohmann)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
    target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${_nlohmann_include}")
  else()
    find_package(nlohmann_json 3 REQUIRED)
  endif()
endif()
