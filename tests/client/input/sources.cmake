vesk_tests(
  InputEventBusTest.cpp
  InputEventDispatcherTest.cpp
  InputEventManagerTest.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/mobile/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mouse/sources.cmake)
