vesk_tests(LITE
  ZipUtilsTest.cpp
  ZipUnzipTest.cpp
)
