vesk_tests(CLIENT
  EntityTestComs.cpp
  GameEntityTest.cpp
  GameEntitiesTest.cpp
  AOnFrameComTest.cpp
)
