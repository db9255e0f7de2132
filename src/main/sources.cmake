include(${CMAKE_CURRENT_LIST_DIR}/bootstrap/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/log/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/platform/sources.cmake)
