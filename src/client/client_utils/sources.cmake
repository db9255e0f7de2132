# Engine object helpers, geometry, image, key, JSON, UI and client helpers.
vesk_sources(
  AngleUtils.cpp
  ComUtils.cpp
  EngineExtension.cpp
  EngineUtils.cpp
  GeoUtils.cpp
)
