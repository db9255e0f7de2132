# Shared fakes and fixtures, and the main of the framework's test programs.
set_property(GLOBAL APPEND PROPERTY VESK_LITE_COMMON
  ${CMAKE_CURRENT_LIST_DIR}/LogCapture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResetFacades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
set_property(GLOBAL APPEND PROPERTY VESK_CLIENT_COMMON ${CMAKE_CURRENT_LIST_DIR}/EngineFixture.cpp)
