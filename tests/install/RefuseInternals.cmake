# A host cannot include the library's internals: every header under
# src/platform/, named as the project names it (<platform/...>) or as if it
# were public (<gloamrest/...>), fails to build against the installed package
# for want of the file, while a public header builds with the same flags.
# WAY=CMake builds through find_package, WAY=PkgConfig with pkg-config's flags.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
set(dir ${WORK_DIR}/internals-${WAY})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/src)

file(GLOB_RECURSE internal RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/platform/*.h)
if(NOT internal)
  message(FATAL_ERROR "no internal headers found under ${SOURCE_DIR}/src/platform")
endif()
set(probes "")
foreach(header IN LISTS internal)
  string(REGEX REPLACE "^platform/" "gloamrest/" as_public "${header}")
  list(APPEND probes ${header} ${as_public})
endforeach()
set(index 0)
set(names "")
foreach(header IN LISTS probes)
  file(WRITE ${dir}/src/probe${index}.cpp "#include <${header}>\nint main() { return 0; }\n")
  list(APPEND names probe${index})
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${dir}/src/control.cpp
     "#include <gloamrest/engine/core/Engine.h>\nint main() { gloam::Engine engine; return 0; }\n")

# Each probe must fail for the missing file, not for anything else.
function(expect_missing output)
  foreach(header IN LISTS probes)
    string(FIND "${output}" "${header}: No such file or directory" gcc)
    string(FIND "${output}" "'${header}' file not found" clang)
    if(gcc EQUAL -1 AND clang EQUAL -1)
      message(SEND_ERROR "a host including <${header}> did not fail for want of the file")
    endif()
  endforeach()
endfunction()

if(WAY STREQUAL "CMake")
  set(project "cmake_minimum_required(VERSION 3.25)\nproject(internals LANGUAGES CXX)\n"
              "find_package(gloamrest REQUIRED)\n")
  foreach(name IN LISTS names ITEMS control)
    string(APPEND project "add_library(${name} OBJECT src/${name}.cpp)\n"
                          "target_link_libraries(${name} PRIVATE gloamrest::core)\n")
  endforeach()
  file(WRITE ${dir}/CMakeLists.txt ${project})
  run("configuring the probes with find_package(gloamrest)"
      ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX})
  run("building the public control" ${CMAKE_COMMAND} --build ${dir}/build --target control)
  # Every probe, going on past failures: each must fail.
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build -- -k 0
                  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE out)
  foreach(name IN LISTS names)
    if(EXISTS ${dir}/build/CMakeFiles/${name}.dir/src/${name}.cpp.o)
      file(READ ${dir}/src/${name}.cpp text)
      message(SEND_ERROR "a host built with ${text}")
    endif()
  endforeach()
  expect_missing("${out}")
elseif(WAY STREQUAL "PkgConfig")
  pkg_config_flags(flags --cflags)
  run("compiling the public control with pkg-config's flags"
      ${CXX} -std=c++20 -fsyntax-only ${flags} ${dir}/src/control.cpp)
  set(out "")
  foreach(name IN LISTS names)
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${dir}/src/${name}.cpp
                    RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE o)
    if(r EQUAL 0)
      file(READ ${dir}/src/${name}.cpp text)
      message(SEND_ERROR "a host built with ${text}")
    endif()
    string(APPEND out "${o}")
  endforeach()
  expect_missing("${out}")
else()
  message(FATAL_ERROR "WAY is CMake or PkgConfig, not '${WAY}'")
endif()
