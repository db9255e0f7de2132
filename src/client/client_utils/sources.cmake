# Engine object helpers and package file reads.
vesk_sources(
  ComUtils.cpp
  EngineExtension.cpp
  EngineUtils.cpp
  StreamingUtils.cpp
)
