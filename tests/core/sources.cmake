vesk_tests(LITE
  DelegateTest.cpp
  CallbackListTest.cpp
  TypeNameTest.cpp
  ExceptionTest.cpp
)
