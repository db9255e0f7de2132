vesk_tests(
  BundleCommandTest.cpp
  CliTest.cpp
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
  ServeCommandTest.cpp
)
