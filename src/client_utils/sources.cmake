# Zip archives.
vesk_sources(LITE
  ZipArchive.cpp
  ZipUtils.cpp
  ZipUnzip.cpp
)
