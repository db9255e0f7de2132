vesk_tests(BoardTest.cpp LevelTest.cpp ReplayTest.cpp)
