vesk_sources(
  LifeCycleObj.cpp
  SingletonManager.cpp
)
