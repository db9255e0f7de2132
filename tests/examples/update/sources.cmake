vesk_tests(UpdateViewTest.cpp)
