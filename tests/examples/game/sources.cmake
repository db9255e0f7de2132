vesk_tests(BoardTest.cpp LevelTest.cpp SwapCmdTest.cpp PuzzleGameTest.cpp ReplayTest.cpp)
