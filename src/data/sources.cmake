# Binary, string, number and file helpers.
include(${CMAKE_CURRENT_LIST_DIR}/utils/sources.cmake OPTIONAL)
# Data formats: CSV tables, lines files, keyword tables, localisation.
include(${CMAKE_CURRENT_LIST_DIR}/formats.cmake OPTIONAL)
# Resource manifests, the byte buffer and game data packets.
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake OPTIONAL)
