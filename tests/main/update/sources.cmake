vesk_tests(
  ReleaseManifestTest.cpp
  ReleaseStoreTest.cpp
  UpdateKillTest.cpp
  UpdaterTest.cpp
)
if(TARGET vesk_example_package)
  vesk_tests(UpdateStartupTest.cpp)
endif()
