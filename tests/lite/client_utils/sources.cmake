vesk_tests(
  ZipUnzipTest.cpp
  ZipUtilsTest.cpp
)
