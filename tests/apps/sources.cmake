vesk_tests(
  BundleCommandTest.cpp
  ManifestCommandTest.cpp
  PacketCommandTest.cpp
  SaveCommandTest.cpp
)
