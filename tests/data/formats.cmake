# CSV tables and record mapping, lines files, keyword tables, localisation.
vesk_tests(LITE
  CsvReaderTest.cpp
  CSVDataTest.cpp
  CSVDataUtilsTest.cpp
  LinesFileTest.cpp
  KeywordsTableTest.cpp
  I18nParserTest.cpp
  I18nEngineTest.cpp
)
