# The keyboard's recognisers.
vesk_sources(
  EscapeEvent.cpp
)
