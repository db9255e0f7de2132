vesk_tests(
  AssetComTest.cpp
  AssetRefTest.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/stores/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/audio/sources.cmake)
