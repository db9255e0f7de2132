# Binary, string and number helpers; the file-system facade.
vesk_sources(
  Base64.cpp
  ByteOutputStream.cpp
  DataUtils.cpp
  DataUtilsDigest.cpp
  FileOps.cpp
  IORetry.cpp
  IOUtilsDirs.cpp
  IOUtilsFiles.cpp
  IOUtilsJson.cpp
  IOUtilsPaths.cpp
  LangUtils.cpp
  StringUtils.cpp
  TextEncoding.cpp
)
