# The audio manager and its channels.
vesk_sources(
  AudioChannel.cpp
  AudioManager.cpp
)
