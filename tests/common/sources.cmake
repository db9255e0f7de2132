# Shared fakes and fixtures, one library per layer they may see.
set_property(GLOBAL APPEND PROPERTY VESK_ENGINE_COMMON
  ${CMAKE_CURRENT_LIST_DIR}/EngineFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineLogCapture.cpp)
set_property(GLOBAL APPEND PROPERTY VESK_LITE_COMMON ${CMAKE_CURRENT_LIST_DIR}/LogCapture.cpp)
