# Engine object helpers, package file reads, geometry, image, key, JSON, UI and client helpers.
vesk_sources(
  AngleUtils.cpp
  ClientUtils.cpp
  ComUtils.cpp
  EngineExtension.cpp
  EngineUtils.cpp
  GeoUtils.cpp
  ImageUtils.cpp
  KeyUtils.cpp
  Rotate.cpp
  StreamingUtils.cpp
  UIExtension.cpp
  UIUtils.cpp
)
