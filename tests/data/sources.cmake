include(${CMAKE_CURRENT_LIST_DIR}/utils/sources.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/formats.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake OPTIONAL)
