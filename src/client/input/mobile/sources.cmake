# The touch screen's recognisers: one finger, double taps, pinches, two-finger drags, finger counts.
vesk_sources(
  DoubleClickEvent.cpp
  DoublePointEvent.cpp
  MultiPointActiveEvent.cpp
  ScaleEvent.cpp
  SinglePointEvent.cpp
)
