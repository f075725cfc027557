include(CMakePackageConfigHelpers)

install(TARGETS gloamrest_core gloamrest_tools gloamrest
  EXPORT gloamrestTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Only the public headers: what a host or a component author may use
# (tests/install/public-headers.txt lists them).
install(DIRECTORY include/gloamrest DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT gloamrestTargets
  NAMESPACE gloamrest::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/gloamrest)

configure_package_config_file(cmake/gloamrestConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/gloamrestConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/gloamrest)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/gloamrestConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/gloamrestConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/gloamrestConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/gloamrest)

# gloamrest.pc for hosts that build without CMake. It is written at install
# time, so that its paths name the prefix actually installed into
# (`cmake --install build --prefix DIR`), not the one configured.
install(CODE "
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  set(PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  foreach(pair [[PC_LIBDIR|${CMAKE_INSTALL_LIBDIR}]] [[PC_INCLUDEDIR|${CMAKE_INSTALL_INCLUDEDIR}]])
    string(REPLACE | \";\" pair \"\${pair}\")
    list(GET pair 0 name)
    list(GET pair 1 dir)
    if(IS_ABSOLUTE \"\${dir}\")
      set(\${name} \"\${dir}\")
    else()
      set(\${name} \"\\\${prefix}/\${dir}\")
    endif()
  endforeach()
  configure_file([[${PROJECT_SOURCE_DIR}/cmake/gloamrest.pc.in]]
                 [[${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/gloamrest.pc]] @ONLY)
  file(INSTALL [[${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/gloamrest.pc]]
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")

# The pages (hello, the frame, what the built-in scenes offer) and the example
# hosts travel with the package, since the scene files they describe do not.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "Doxyfile" EXCLUDE)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
