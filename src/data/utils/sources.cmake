# Binary, string and number helpers; the file-system facade.
vesk_sources(LITE
  Base64.cpp
  ByteOutputStream.cpp
  DataObjects.h
  DataUtils.cpp
  DataUtilsDigest.cpp
  FileOps.cpp
  IORetry.cpp
  IOUtilsDirs.cpp
  IOUtilsFiles.cpp
  IOUtilsPaths.cpp
  LangUtils.cpp
  StringUtils.cpp
  TextEncoding.cpp
)
