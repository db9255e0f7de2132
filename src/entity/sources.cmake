# Entities with components, the entity registry and the per-frame component base.
vesk_sources(CLIENT
  IGameCom.h
  AEntityCom.cpp
  AOnFrameCom.cpp
  EffectPlayerCom.cpp
  GameEntity.cpp
  GameEntities.cpp
)
