# Engine driver, frame beats, frame scheduler, main-thread callbacks, commands, async waiting, game clock.
vesk_sources(
  AsyncActionSet.cpp
  AsyncOperationAwaiter.cpp
  FrameBus.cpp
  GameCmdBus.cpp
  GameTime.cpp
  MainThreadCallback.cpp
  OnFrameItem.cpp
  Task.cpp
  VeskEngine.cpp
  VeskEngineCom.cpp
  VeskPlugins.cpp
)
