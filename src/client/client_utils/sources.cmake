# Engine object helpers.
vesk_sources(
  ComUtils.cpp
  EngineExtension.cpp
  EngineUtils.cpp
)
