# The application's store page, opened by the debug SDK's rating page.
set(VESK_STORE_URL "https://play.google.com/store/apps/details?id=tech.vesk.puzzle" CACHE STRING
  "Web address of the application's store page")
if(VESK_STORE_URL MATCHES "[\"\\\\ ]")
  message(FATAL_ERROR "VESK_STORE_URL must be a URL without quotes, backslashes or spaces")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PlatformUtil.cpp PROPERTIES
  COMPILE_DEFINITIONS "VESK_STORE_URL=\"${VESK_STORE_URL}\"")

# The bundle of the text-rendering assets, the first the update screen needs.
set(VESK_TEXT_BUNDLE "text_render" CACHE STRING "Name of the text-rendering asset bundle of the update screen")
if(NOT VESK_TEXT_BUNDLE MATCHES "^[A-Za-z0-9._-]+$")
  message(FATAL_ERROR "VESK_TEXT_BUNDLE must be a plain file name, not '${VESK_TEXT_BUNDLE}'")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Startup.cpp PROPERTIES
  COMPILE_DEFINITIONS "VESK_TEXT_BUNDLE=\"${VESK_TEXT_BUNDLE}\"")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/HotUpdateRuntime.cpp PROPERTIES
  COMPILE_DEFINITIONS "VESK_MODULE_PUBLIC_KEY=\"${VESK_MODULE_TRUSTED_KEY}\"")

vesk_sources(
  FileManager.cpp
  HotUpdateRuntime.cpp
  LifeCycleObj.cpp
  PlatformUtil.cpp
  SingletonManager.cpp
  Startup.cpp
)
