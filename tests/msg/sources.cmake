vesk_tests(LITE
  MsgDataTest.cpp
  MsgDispatcherTest.cpp
  MsgBusTest.cpp
)

vesk_tests(CLIENT
  VeskLiteExtensionTest.cpp
)
