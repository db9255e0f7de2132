vesk_tests(
  ArchiveUtilsTest.cpp
  DataPersistManagerTest.cpp
  PersistUtilsTest.cpp
  PropsSaveDataTest.cpp
  SaveCrashTest.cpp
  TextFilesSourceTest.cpp
)
