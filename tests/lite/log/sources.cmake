vesk_tests(
  ConsoleLoggerTest.cpp
  FileLoggerTest.cpp
  LogFacadeTest.cpp
  LogThreadsTest.cpp
  LoggerUtilsTest.cpp
)
