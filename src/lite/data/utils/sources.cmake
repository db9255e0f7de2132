# Binary, string and number helpers; the file-system facade.
vesk_sources(
  Base64.cpp
  BoundedJson.cpp
  ByteOutputStream.cpp
  DataUtils.cpp
  DataUtilsDigest.cpp
  Digests.cpp
  FileOps.cpp
  IORetry.cpp
  IOUtilsChunks.cpp
  IOUtilsDirs.cpp
  IOUtilsFiles.cpp
  IOUtilsPaths.cpp
  LangUtils.cpp
  StringUtils.cpp
  TextEncoding.cpp
)
