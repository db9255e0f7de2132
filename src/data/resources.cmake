# Resource manifests, the byte buffer and game data packets.
vesk_sources(LITE
  ResInfo.cpp
  ResInfoSet.cpp
  ByteBuffer.cpp
  GameDataPacket.cpp
)
