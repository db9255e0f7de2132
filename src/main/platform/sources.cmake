# Build settings of the platform services, each passed to the one file that uses it.
set(VESK_QUON_JAVA_PACKAGE "com.quon.sdk" CACHE STRING
  "Java package of the publisher SDK's bridge class and callback interface")
set(VESK_APPLICATION_ID "tech.vesk.puzzle" CACHE STRING
  "Application id in the store, for the store application's rating page")
set(VESK_BUGLY_APP_ID "vesk-development" CACHE STRING "Application id of the crash-report service")
foreach(_setting VESK_QUON_JAVA_PACKAGE VESK_APPLICATION_ID VESK_BUGLY_APP_ID)
  if(NOT ${_setting} MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "${_setting} must be letters, digits, '.', '_' and '-' only, not '${${_setting}}'")
  endif()
endforeach()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AndroidQuonPlatformSDK.cpp PROPERTIES COMPILE_DEFINITIONS
  "VESK_QUON_JAVA_PACKAGE=\"${VESK_QUON_JAVA_PACKAGE}\";VESK_APPLICATION_ID=\"${VESK_APPLICATION_ID}\"")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/BuglyHelper.cpp PROPERTIES COMPILE_DEFINITIONS
  "VESK_BUGLY_APP_ID=\"${VESK_BUGLY_APP_ID}\"")

vesk_sources(
  AndroidQuonPlatformCallback.cpp
  AndroidQuonPlatformSDK.cpp
  BuglyHelper.cpp
  DebugPlatformSDK.cpp
  IOSQuonPlatformCallback.cpp
  JPushHelper.cpp
  PlatformManager.cpp
)
