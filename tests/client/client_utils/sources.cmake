vesk_tests(
  ClientUtilsTest.cpp
  EngineExtensionTest.cpp
  GeoUtilsTest.cpp
  ImageUtilsTest.cpp
  KeyUtilsTest.cpp
  UIUtilsTest.cpp
)
