cmake_minimum_required(VERSION 3.25)
# Helpers the install tests share. Each test reads the prefix that
# Install.Package filled (PREFIX), and works in a folder of its own under WORK_DIR.

# Runs a command; stops the test with `what` and the command's output unless it succeeds.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${what} failed (${r}):\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# The flags `pkg-config <options> gloamrest` gives for the scratch prefix
# (options --cflags, --libs or both), as a list; they must name that prefix.
function(pkg_config_flags out)
  set(options ${ARGN})
  set(pc_dir ${PREFIX}/${LIBDIR}/pkgconfig)
  run("pkg-config --validate gloamrest" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
      pkg-config --validate gloamrest)
  run("pkg-config ${options} gloamrest" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
      pkg-config ${options} gloamrest)
  string(STRIP "${run_output}" flags)
  set(expect "")
  if("--cflags" IN_LIST options)
    list(APPEND expect "-I${PREFIX}/${INCLUDEDIR}")
  endif()
  if("--libs" IN_LIST options)
    list(APPEND expect "-L${PREFIX}/${LIBDIR}" "-lgloamrest")
  endif()
  foreach(expected IN LISTS expect)
    string(FIND " ${flags} " " ${expected} " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "pkg-config gave '${flags}', without ${expected}")
    endif()
  endforeach()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# A host's own warnings, as strict as the project's, made errors: the public
# headers must build clean in a host.
set(host_warnings -Wall -Wextra -Wpedantic -Werror)
