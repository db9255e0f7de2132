# Messages, their payload values, handlers, dispatchers and the message bus.
vesk_sources(LITE
  MsgValue.cpp
  MsgData.cpp
  MsgListener.h
  IMsgHandler.cpp
  FixedMsgHandler.cpp
  WeakMsgHandler.cpp
  MsgDispatcher.cpp
  MsgBus.cpp
)
# Vector getters of message payloads, beside the engine-bound helpers.
vesk_sources(CLIENT
  VeskLiteExtension.cpp
)
