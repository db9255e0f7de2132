vesk_tests(
  TouchGestureTest.cpp
)
