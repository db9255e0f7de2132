vesk_tests(
  ReleaseManifestTest.cpp
)
