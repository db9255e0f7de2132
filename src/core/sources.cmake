vesk_sources(LITE
  TypeName.cpp
  Exception.cpp
  Delegate.cpp
)
