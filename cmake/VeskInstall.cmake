include(CMakePackageConfigHelpers)
install(EXPORT VeskTargets NAMESPACE Vesk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
configure_package_config_file(cmake/VeskConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VeskConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VeskConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VeskConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VeskConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
install(DIRECTORY src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk FILES_MATCHING PATTERN "*.h")
