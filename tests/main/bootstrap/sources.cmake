vesk_tests(
  FileManagerTest.cpp
  PlatformUtilTest.cpp
  SingletonTest.cpp
)
