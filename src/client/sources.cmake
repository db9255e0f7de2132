include(${CMAKE_CURRENT_LIST_DIR}/core/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/entity/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/log/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/msg/sources.cmake)
