# The application's store page, opened by the debug SDK's rating page.
set(VESK_STORE_URL "https://play.google.com/store/apps/details?id=tech.vesk.puzzle" CACHE STRING
  "Web address of the application's store page")
if(VESK_STORE_URL MATCHES "[\"\\\\ ]")
  message(FATAL_ERROR "VESK_STORE_URL must be a URL without quotes, backslashes or spaces")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PlatformUtil.cpp PROPERTIES
  COMPILE_DEFINITIONS "VESK_STORE_URL=\"${VESK_STORE_URL}\"")

vesk_sources(
  FileManager.cpp
  LifeCycleObj.cpp
  PlatformUtil.cpp
  SingletonManager.cpp
)
