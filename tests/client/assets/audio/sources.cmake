vesk_tests(AudioManagerTest.cpp)
