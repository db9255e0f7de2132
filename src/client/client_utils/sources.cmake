# Client helpers: package file reads.
vesk_sources(
  StreamingUtils.cpp
)
