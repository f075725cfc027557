# Builds one example of examples/ against the installed package, through
# find_package (WAY=CMake) or through pkg-config and a plain compiler command
# line (WAY=PkgConfig), and runs it: the example checks what it reads and
# says "<example> ok".
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
set(source ${SOURCE_DIR}/examples/${EXAMPLE})
set(dir ${WORK_DIR}/${EXAMPLE}-${WAY})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

if(WAY STREQUAL "CMake")
  list(JOIN host_warnings " " flags)
  run("configuring ${EXAMPLE} with find_package(gloamrest)"
      ${CMAKE_COMMAND} -S ${source} -B ${dir} -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX}
      -DCMAKE_PREFIX_PATH=${PREFIX} "-DCMAKE_CXX_FLAGS=${flags}")
  # The package found must be the one just installed, not one elsewhere on the machine.
  file(STRINGS ${dir}/CMakeCache.txt found REGEX "^gloamrest_DIR:")
  if(NOT found STREQUAL "gloamrest_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/gloamrest")
    message(FATAL_ERROR "find_package found '${found}', not the scratch prefix ${PREFIX}")
  endif()
  run("building ${EXAMPLE}" ${CMAKE_COMMAND} --build ${dir})
elseif(WAY STREQUAL "PkgConfig")
  pkg_config_flags(flags --cflags --libs)
  file(GLOB sources ${source}/*.cpp)
  # The prefix is not on the loader's path: the host names it (as a host
  # installing into its own prefix would).
  run("compiling ${EXAMPLE} with pkg-config's flags"
      ${CXX} -std=c++20 -O1 ${host_warnings} ${sources} ${flags} -Wl,-rpath,${PREFIX}/${LIBDIR}
      -o ${dir}/${EXAMPLE})
else()
  message(FATAL_ERROR "WAY is CMake or PkgConfig, not '${WAY}'")
endif()

run("running ${EXAMPLE}" ${dir}/${EXAMPLE})
message("${run_output}")
string(FIND "${run_output}" "${EXAMPLE} ok" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${EXAMPLE} exited 0 without saying '${EXAMPLE} ok'")
endif()
