vesk_tests(
  EngineAppenderTest.cpp
)
