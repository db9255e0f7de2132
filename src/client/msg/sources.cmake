# Vector getters of message payloads.
vesk_sources(
  VeskLiteExtension.cpp
)
