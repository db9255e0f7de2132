# Counted asset references, the asset bus, run-time asset stores and the asset slot components.
vesk_sources(
  AssetBus.cpp
  AssetCom.cpp
  AssetInstance.cpp
  AssetRef.cpp
  AssetRefHandler.cpp
  NewDevelopAssetSource.cpp
  SceneObjectStore.cpp
  SpriteRendererAssetCom.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/stores/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/audio/sources.cmake)
