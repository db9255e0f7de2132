vesk_tests(
  EngineExtensionTest.cpp
  StreamingUtilsTest.cpp
)
