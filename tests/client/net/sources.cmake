vesk_tests(
  GameSocketServerTest.cpp
  HttpPacketServerTest.cpp
  WebRequestWrapperTest.cpp
  WebUtilsTest.cpp
)
