include(${CMAKE_CURRENT_LIST_DIR}/log/sources.cmake)
