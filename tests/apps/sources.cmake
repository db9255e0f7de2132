vesk_tests(
  BundleCommandTest.cpp
  CliTest.cpp
  ManifestCommandTest.cpp
  ModuleCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
)
