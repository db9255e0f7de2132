vesk_sources(
  ReleaseFileCheck.cpp
  ReleaseManifest.cpp
  ReleasePath.cpp
  ReleaseState.cpp
  ReleaseStore.cpp
  Updater.cpp
)
