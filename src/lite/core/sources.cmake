# Delegates, callback lists, text forms, exceptions, safety primitives, event sources, the type registry, clocks,
# facade contexts and the main-thread check.
vesk_sources(
  ADestroyableObject.cpp
  Delegate.cpp
  DestroyableObjectBus.cpp
  EventSource.cpp
  Exception.cpp
  FacadeContext.cpp
  MainThread.cpp
  SafeCall.cpp
  ScalableList.cpp
  TimeUtils.cpp
  TimeUtilsDateTime.cpp
  TimeUtilsFormat.cpp
  TimeUtilsLocalZone.cpp
  TypeName.cpp
  TypeRegistry.cpp
)
