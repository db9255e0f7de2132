# Entities with components, the entity registry and the per-frame component base.
vesk_sources(
  AEntityCom.cpp
  AOnFrameCom.cpp
  EffectPlayerCom.cpp
  GameEntities.cpp
  GameEntity.cpp
)
# Components bound to scene objects.
vesk_sources(
  HeightCom.cpp
  SceneObjectCom.cpp
  SceneObjectProxy.cpp
)
