vesk_tests(
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
)
