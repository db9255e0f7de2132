# The installed tree: the libraries, their public headers and the package
# configuration that find_package(Vesk) reads.
include(CMakePackageConfigHelpers)
install(EXPORT VeskTargets NAMESPACE Vesk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
configure_package_config_file(cmake/VeskConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VeskConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VeskConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VeskConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VeskConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vesk)
# Headers in an internal/ folder are shared by a library's own sources only
# (some include private dependencies such as libzip): they are not installed,
# and no public header may include one.
install(DIRECTORY src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk
  FILES_MATCHING PATTERN "*.h"
  PATTERN "internal" EXCLUDE)
