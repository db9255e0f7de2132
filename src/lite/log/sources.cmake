# The log facade, its record formatting and the console and file appenders.
vesk_sources(
  ColorConsoleLogger.cpp
  ConsoleOutput.cpp
  FileLogger.cpp
  Log.cpp
  LoggerUtils.cpp
  SimpleLogger.cpp
)
