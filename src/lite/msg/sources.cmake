# Messages, their payload values, handlers, dispatchers and the message bus.
vesk_sources(
  FixedMsgHandler.cpp
  IMsgHandler.cpp
  MsgBus.cpp
  MsgData.cpp
  MsgDispatcher.cpp
  MsgValue.cpp
  WeakMsgHandler.cpp
)
