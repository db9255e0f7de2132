# The mouse's recognisers: buttons and the wheel.
vesk_sources(
  ButtonEvent.cpp
  ScrollEvent.cpp
)
