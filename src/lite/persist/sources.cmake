# Persistence: the save queue, typed property stores over one data file per
# name, the keyed data file format and save archive directories.

# The check text of encrypted archives: 64 ASCII letters and digits. Every
# build that reads the same archives must use the same value.
set(VESK_CHECK_CODE_STR "zHRHQQv6vjVzcCtUaDP4PaYryNQTYRFMaF6WbMoGpNlw1hw7tcghSU2HVrYrhkR7"
  CACHE STRING "Check text of encrypted save archives (64 ASCII letters and digits)")
if(NOT VESK_CHECK_CODE_STR MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "VESK_CHECK_CODE_STR must be ASCII letters and digits")
endif()
string(LENGTH "${VESK_CHECK_CODE_STR}" _vesk_check_code_length)
if(NOT _vesk_check_code_length EQUAL 64)
  message(FATAL_ERROR "VESK_CHECK_CODE_STR must be 64 characters long, not ${_vesk_check_code_length}")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ArchiveUtils.cpp PROPERTIES
  COMPILE_DEFINITIONS "VESK_CHECK_CODE_STR=\"${VESK_CHECK_CODE_STR}\"")

vesk_sources(
  ArchiveUtils.cpp
  DataPersistManager.cpp
  Decimal.cpp
  PersistUtils.cpp
  PropsSaveData.cpp
  PropsTextForms.cpp
  SaveFileNames.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/source/sources.cmake)
