vesk_tests(CLI
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
)
