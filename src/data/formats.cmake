# CSV tables and record mapping, lines files, keyword tables, localisation.
vesk_sources(LITE
  WhiteSpace.cpp
  CsvReader.cpp
  CsvWriter.cpp
  CSVData.cpp
  CSVDataUtils.cpp
  Regex.cpp
  LinesFile.cpp
  KeywordTrie.cpp
  KeywordsTable.cpp
  LanguageType.cpp
  I18nTexts.cpp
  CompositeFormat.cpp
  I18nParser.cpp
  I18nEngine.cpp
)
