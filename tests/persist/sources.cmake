# Persistence: data file format, save queue, property store, save archives.
vesk_tests(LITE
  PersistTestSupport.h
  PersistUtilsTest.cpp
  DataPersistManagerTest.cpp
  TextFilesSourceTest.cpp
  PropsSaveDataTest.cpp
  ArchiveUtilsTest.cpp
  SaveCrashTest.cpp
)
