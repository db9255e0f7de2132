vesk_tests(
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/player/sources.cmake)
