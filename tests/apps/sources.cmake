vesk_tests(
  BundleCommandTest.cpp
  CliTest.cpp
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  PlayerTest.cpp
  SaveCommandTest.cpp
)
