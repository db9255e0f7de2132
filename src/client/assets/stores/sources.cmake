# The asset bundle store: bundles with dependencies and delayed unloading.
vesk_sources(
  AssetBundleRef.cpp
  AssetBundleStore.cpp
  AssetBundleWrapper.cpp
)
