# Input events: the recognisers' manager, the dispatcher of gesture messages,
# the bus that hit-tests and routes them, and the handler component.
vesk_sources(
  InputEventBus.cpp
  InputEventDispatcher.cpp
  InputEventHandler.cpp
  InputEventManager.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/keyboard/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mobile/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mouse/sources.cmake)
