vesk_tests(
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
  ServeCommandTest.cpp
)
