vesk_tests(
  AndroidQuonPlatformSDKTest.cpp
  IOSQuonPlatformCallbackTest.cpp
  JPushHelperTest.cpp
  PlatformManagerTest.cpp
)
