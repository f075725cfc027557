# The one list of the library's and the command line's sources, read by the
# native build (src/CMakeLists.txt) and the browser build (cmake/Web.cmake).
# A `web/` folder beside a source holds what the browser build links instead:
# the native build leaves those out, and the browser build leaves out the
# files they replace (GLOAMREST_NATIVE_ONLY_SOURCES).
set(GLOAMREST_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src)
file(GLOB_RECURSE GLOAMREST_CORE_SOURCES CONFIGURE_DEPENDS RELATIVE ${GLOAMREST_SOURCE_DIR}
  ${GLOAMREST_SOURCE_DIR}/platform/*.cpp
  ${GLOAMREST_SOURCE_DIR}/match/*.cpp
  ${GLOAMREST_SOURCE_DIR}/enemies/*.cpp
  ${GLOAMREST_SOURCE_DIR}/combat/*.cpp
  ${GLOAMREST_SOURCE_DIR}/economy/*.cpp
  ${GLOAMREST_SOURCE_DIR}/roulettes/*.cpp
  ${GLOAMREST_SOURCE_DIR}/menus/*.cpp
  ${GLOAMREST_SOURCE_DIR}/ads/*.cpp
  ${GLOAMREST_SOURCE_DIR}/autoplay/*.cpp)
file(GLOB_RECURSE GLOAMREST_APP_SOURCES CONFIGURE_DEPENDS RELATIVE ${GLOAMREST_SOURCE_DIR}
  ${GLOAMREST_SOURCE_DIR}/app/*.cpp)

set(GLOAMREST_WEB_CORE_SOURCES ${GLOAMREST_CORE_SOURCES})
list(FILTER GLOAMREST_WEB_CORE_SOURCES INCLUDE REGEX "(^|/)web/")
list(FILTER GLOAMREST_CORE_SOURCES EXCLUDE REGEX "(^|/)web/")
set(GLOAMREST_WEB_APP_SOURCES ${GLOAMREST_APP_SOURCES})
list(FILTER GLOAMREST_WEB_APP_SOURCES INCLUDE REGEX "(^|/)web/")
list(FILTER GLOAMREST_APP_SOURCES EXCLUDE REGEX "(^|/)web/")

# Sources on libraries the browser has not (SQLite, nettle, PCRE2, sockets,
# libcurl, cairo), each replaced by a file in a web/ folder.
set(GLOAMREST_NATIVE_ONLY_SOURCES
  platform/services/Crypto.cpp
  platform/services/DefaultServices.cpp
  platform/services/DesktopBrowser.cpp
  platform/services/SocketNetworkTransport.cpp
  platform/services/SqliteFile.cpp
  platform/services/SqlitePreferenceStore.cpp
  platform/services/SqliteSecureStore.cpp
  roulettes/TimeAttribute.cpp
  app/Picture.cpp
  app/StudyPlot.cpp
  app/TimelinePlot.cpp)
foreach(list CORE_SOURCES APP_SOURCES WEB_CORE_SOURCES WEB_APP_SOURCES NATIVE_ONLY_SOURCES)
  list(TRANSFORM GLOAMREST_${list} PREPEND ${GLOAMREST_SOURCE_DIR}/)
endforeach()

# Compiles the default scenes in (so a binary runs from any directory): sets
# `out_var` to the generated source, which lives in the caller's build folder.
function(gloamrest_embed_scenes out_var)
  file(GLOB_RECURSE scene_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenes/*.json)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedScenes.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSCENE_DIR=${PROJECT_SOURCE_DIR}/scenes -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedScenes.cmake
    DEPENDS ${scene_files} ${PROJECT_SOURCE_DIR}/cmake/EmbedScenes.cmake
    COMMENT "Embedding scene data")
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()
