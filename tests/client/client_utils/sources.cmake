vesk_tests(
  StreamingUtilsTest.cpp
)
