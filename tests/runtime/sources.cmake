vesk_tests(
  AotMetadataTest.cpp
  CodeRuntimeTest.cpp
  Ed25519Test.cpp
  SignedModuleTest.cpp
  TestModules.cpp
)
