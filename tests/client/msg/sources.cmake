vesk_tests(
  VeskLiteExtensionTest.cpp
)
