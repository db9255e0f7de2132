# Delegates, text forms, exceptions, safety primitives, events, type registry, clocks.
vesk_sources(LITE
  TypeName.cpp
  Exception.cpp
  Delegate.cpp
  SafeCall.cpp
  ADestroyableObject.cpp
  DestroyableObjectBus.cpp
  ScalableList.cpp
  EventSource.cpp
  TypeRegistry.cpp
  TimeUtils.cpp
  TimeUtilsDateTime.cpp
  TimeUtilsFormat.cpp
  TimeUtilsLocalZone.cpp
)

# Engine driver, frame beats, frame scheduler, commands, async waiting, game clock.
vesk_sources(CLIENT
  VeskEngine.cpp
  VeskEngineCom.cpp
  VeskPlugins.cpp
  OnFrameItem.cpp
  FrameBus.cpp
  MainThreadCallback.cpp
  GameCmdBus.cpp
  AsyncActionSet.cpp
  AsyncOperationAwaiter.cpp
  Task.cpp
  GameTime.cpp
)
