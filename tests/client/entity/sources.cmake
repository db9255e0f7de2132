vesk_tests(
  AOnFrameComTest.cpp
  EntityTestComs.cpp
  GameEntitiesTest.cpp
  GameEntityTest.cpp
)
vesk_tests(SceneObjectComTest.cpp)
