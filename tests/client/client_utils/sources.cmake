vesk_tests(
  EngineExtensionTest.cpp
)
