vesk_tests(
  FileManagerTest.cpp
  PlatformUtilTest.cpp
  SingletonTest.cpp
)
# The start-up tests run the example package that the build makes (examples/).
if(TARGET vesk_example_package)
  vesk_tests(StartupTest.cpp)
endif()
