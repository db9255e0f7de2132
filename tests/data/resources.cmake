vesk_tests(LITE
  ResInfoTest.cpp
  ResInfoSetTest.cpp
  ByteBufferTest.cpp
  GameDataPacketTest.cpp
)
