# Delegates, callback lists, text forms, exceptions, safety primitives, event sources, the type registry, clocks.
vesk_sources(
  ADestroyableObject.cpp
  Delegate.cpp
  DestroyableObjectBus.cpp
  EventSource.cpp
  Exception.cpp
  SafeCall.cpp
  ScalableList.cpp
  TimeUtils.cpp
  TimeUtilsDateTime.cpp
  TimeUtilsFormat.cpp
  TimeUtilsLocalZone.cpp
  TypeName.cpp
  TypeRegistry.cpp
)
