include(CMakePackageConfigHelpers)

install(TARGETS gloamrest_core gloamrest
  EXPORT gloamrestTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Only the public headers: what a host or a component author may use.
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
