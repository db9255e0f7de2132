vesk_tests(
  CliTest.cpp
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
)
