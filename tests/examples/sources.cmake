# The example game's tests: its rules (examples/game, compiled in), and the
# update screen and the game run from the example package that the build makes.
include(${CMAKE_CURRENT_LIST_DIR}/update/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/game/sources.cmake)
