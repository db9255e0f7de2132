# Appenders that write to the engine log.
vesk_sources(
  AndroidLogAppender.cpp
  EngineLogAppender.cpp
  IOSLogAppender.cpp
  PlatformLogRecord.cpp
  SimpleConsoleLogger.cpp
)
