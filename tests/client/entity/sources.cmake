vesk_tests(
  AOnFrameComTest.cpp
  EntityTestComs.cpp
  GameEntitiesTest.cpp
  GameEntityTest.cpp
)
