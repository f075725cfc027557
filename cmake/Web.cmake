# The browser build: the engine and the game for wasm32 with emscripten, from
# the same source list as the native build (cmake/Sources.cmake). Configured
# by scripts/web through emcmake; makes build-web/gloamrest.js (the command
# line for node) and build-web/page/ (the page's static files).
include(${PROJECT_SOURCE_DIR}/cmake/Sources.cmake)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2")

# The header-only libraries come from the same Debian packages as the native
# build's; only their folders are given, not /usr/include (whose C library is
# not the one for wasm32).
set(GLOAMREST_WEB_THIRD_PARTY ${CMAKE_BINARY_DIR}/third_party)
foreach(dir nlohmann fmt toml++ CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup, which installs its Debian package")
  endif()
  file(MAKE_DIRECTORY ${GLOAMREST_WEB_THIRD_PARTY})
  file(CREATE_LINK /usr/include/${dir} ${GLOAMREST_WEB_THIRD_PARTY}/${dir} SYMBOLIC)
endforeach()

# Exceptions are off by default in emscripten; the engine relies on them.
# No contraction into fused multiply-adds, so floats round as on the desktop.
set(GLOAMREST_WEB_FLAGS -fexceptions -ffp-contract=off)
add_compile_options(${GLOAMREST_WEB_FLAGS})
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# emscripten's optimiser (-O2) needs acorn, which node finds through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${PROJECT_SOURCE_DIR}/node_modules)

file(GLOB_RECURSE SCENE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenes/*.json)
set(EMBEDDED_SCENES ${CMAKE_BINARY_DIR}/EmbeddedScenes.cpp)
add_custom_command(
  OUTPUT ${EMBEDDED_SCENES}
  COMMAND ${CMAKE_COMMAND} -DSCENE_DIR=${PROJECT_SOURCE_DIR}/scenes -DOUTPUT=${EMBEDDED_SCENES}
          -P ${PROJECT_SOURCE_DIR}/cmake/EmbedScenes.cmake
  DEPENDS ${SCENE_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedScenes.cmake
  COMMENT "Embedding scene data")

set(web_core_sources ${GLOAMREST_CORE_SOURCES})
list(REMOVE_ITEM web_core_sources ${GLOAMREST_NATIVE_ONLY_SOURCES})
# A static library whose objects are all kept, so that every component's
# self-registration is linked in, as the native shared library does.
add_library(gloamrest_web_core STATIC ${web_core_sources} ${GLOAMREST_WEB_CORE_SOURCES} ${EMBEDDED_SCENES})
target_include_directories(gloamrest_web_core
  PUBLIC ${PROJECT_SOURCE_DIR}/include ${GLOAMREST_SOURCE_DIR})
target_include_directories(gloamrest_web_core SYSTEM PUBLIC ${GLOAMREST_WEB_THIRD_PARTY})
target_compile_definitions(gloamrest_web_core PUBLIC FMT_HEADER_ONLY=1)
target_compile_options(gloamrest_web_core PRIVATE -Wall -Wextra -Wno-deprecated-experimental-coroutine)
target_compile_options(gloamrest_web_core PUBLIC -Wno-deprecated-experimental-coroutine)

# NTP replies are read in the era nearest the build's day, as src/CMakeLists.txt sets it.
string(TIMESTAMP GLOAMREST_BUILD_SECONDS "%s" UTC)
math(EXPR GLOAMREST_BUILD_UNIX_DAY "${GLOAMREST_BUILD_SECONDS} / 86400")
set_source_files_properties(${GLOAMREST_SOURCE_DIR}/roulettes/NetworkTimeFetch.cpp PROPERTIES
  COMPILE_DEFINITIONS GLOAMREST_BUILD_UNIX_DAY=${GLOAMREST_BUILD_UNIX_DAY})

# wasm-ld takes the GNU spelling; CMake does not know it for emscripten.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The command line for node: the same commands, the real file system of the
# machine (profiles, settings, event logs), the wasm inside the .js (node 20's
# fetch would otherwise be handed a file path).
set(web_app_sources ${GLOAMREST_APP_SOURCES})
list(REMOVE_ITEM web_app_sources ${GLOAMREST_NATIVE_ONLY_SOURCES})
add_executable(gloamrest ${web_app_sources} ${GLOAMREST_WEB_APP_SOURCES})
target_compile_definitions(gloamrest PRIVATE GLOAMREST_VERSION="${PROJECT_VERSION}")
target_include_directories(gloamrest PRIVATE ${GLOAMREST_SOURCE_DIR}/app/web/include)
target_link_libraries(gloamrest PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,gloamrest_web_core>")
target_link_options(gloamrest PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
                    -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS=_main,_malloc,_free)
set_target_properties(gloamrest PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# What the window and the page share (src/frontend), for the page.
file(GLOB web_frontend_sources CONFIGURE_DEPENDS ${GLOAMREST_SOURCE_DIR}/frontend/*.cpp)
add_library(gloamrest_web_frontend STATIC ${web_frontend_sources})
target_include_directories(gloamrest_web_frontend PUBLIC ${GLOAMREST_SOURCE_DIR}/frontend)
# The same feature as the hosts link the core with, so that it appears once.
target_link_libraries(gloamrest_web_frontend PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,gloamrest_web_core>")

if(EXISTS ${GLOAMREST_SOURCE_DIR}/web/CMakeLists.txt)
  add_subdirectory(${GLOAMREST_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}/web-host)
endif()
