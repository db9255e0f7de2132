vesk_tests(
  EngineExtensionTest.cpp
  GeoUtilsTest.cpp
)
