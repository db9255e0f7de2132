vesk_tests(
  MouseGestureTest.cpp
)
