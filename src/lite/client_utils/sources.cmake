# Zip archives.
vesk_sources(
  ZipArchive.cpp
  ZipUnzip.cpp
  ZipUtils.cpp
)
