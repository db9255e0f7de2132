vesk_tests(CLI
  SaveCommandTest.cpp
)
