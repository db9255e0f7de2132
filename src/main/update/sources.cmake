vesk_sources(
  ReleaseFileCheck.cpp
  ReleaseManifest.cpp
  ReleasePath.cpp
)
