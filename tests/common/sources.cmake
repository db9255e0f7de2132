# Shared fakes and fixtures, one library per layer they may see, and the
# main of the framework's test programs (the engine's use GoogleTest's).
set_property(GLOBAL APPEND PROPERTY VESK_ENGINE_COMMON
  ${CMAKE_CURRENT_LIST_DIR}/EngineFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineLogCapture.cpp)
set_property(GLOBAL APPEND PROPERTY VESK_LITE_COMMON
  ${CMAKE_CURRENT_LIST_DIR}/LogCapture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResetFacades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
