vesk_tests(
  PlayerOptionsTest.cpp
)
