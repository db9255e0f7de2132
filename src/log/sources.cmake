# Engine-free: the facade, its formatting and the console and file appenders.
vesk_sources(LITE
  Log.cpp
  LoggerUtils.cpp
  ConsoleOutput.cpp
  SimpleLogger.cpp
  ColorConsoleLogger.cpp
  FileLogger.cpp
  EmptyLogger.h
  ILogAppender.h
  VeskLogType.h
)
# Appenders that write to the engine log.
vesk_sources(CLIENT
  EngineLogAppender.cpp
  PlatformLogRecord.cpp
  AndroidLogAppender.cpp
  IOSLogAppender.cpp
  SimpleConsoleLogger.cpp
)
# The bootstrap's direct path to the engine log.
vesk_sources(MAIN
  LogHelper.cpp
  LogExtension.cpp
  LogMarkers.h
)
