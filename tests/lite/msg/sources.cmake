vesk_tests(
  MsgBusTest.cpp
  MsgDataTest.cpp
  MsgDispatcherTest.cpp
)
