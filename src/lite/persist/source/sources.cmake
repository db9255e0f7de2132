# Text sources: one data file per name, and their save tasks.
vesk_sources(
  ATextSource.cpp
  BlockRecycler.cpp
  TextDataSaveTask.cpp
  TextFileDeleteTask.cpp
  TextFilesSource.cpp
)
