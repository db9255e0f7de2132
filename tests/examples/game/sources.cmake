vesk_tests(PuzzleGameTest.cpp ReplayTest.cpp)
# The rules' tests: a program of their own (tests/CMakeLists.txt).
set_property(GLOBAL APPEND PROPERTY VESK_example_rules_TESTS ${CMAKE_CURRENT_LIST_DIR}/BoardTest.cpp
             ${CMAKE_CURRENT_LIST_DIR}/LevelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SwapCmdTest.cpp)
