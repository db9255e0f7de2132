# The bootstrap's direct path to the engine log.
vesk_sources(
  LogExtension.cpp
  LogHelper.cpp
)
