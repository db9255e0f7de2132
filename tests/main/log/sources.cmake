vesk_tests(
  LogExtensionTest.cpp
  LogHelperTest.cpp
)
