vesk_tests(
  SingletonTest.cpp
)
