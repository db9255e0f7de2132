# One interface target carries the project's compile flags, so every
# library, test and tool is built the same way.
add_library(vesk_options INTERFACE)
target_compile_options(vesk_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wimplicit-fallthrough)
# GCC 12 reports std::string concatenation inlined at -O3 as overlapping or
# oversized copies (GCC bugs 105329 and 105651), false alarms that come and
# go with inlining and that -Werror would make fatal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vesk_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(VESK_WERROR)
  target_compile_options(vesk_options INTERFACE -Werror)
endif()

if(VESK_SANITIZE STREQUAL "address")
  set(_vesk_san -fsanitize=address -fno-omit-frame-pointer)
elseif(VESK_SANITIZE STREQUAL "undefined")
  set(_vesk_san -fsanitize=undefined -fno-sanitize-recover=undefined)
elseif(VESK_SANITIZE STREQUAL "thread")
  set(_vesk_san -fsanitize=thread)
elseif(NOT VESK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VESK_SANITIZE must be address, undefined or thread, not '${VESK_SANITIZE}'")
endif()
if(_vesk_san)
  target_compile_options(vesk_options INTERFACE ${_vesk_san})
  target_link_options(vesk_options INTERFACE ${_vesk_san})
endif()
install(TARGETS vesk_options EXPORT VeskTargets)

# Exported symbols let the stack texts of exceptions name their functions.
target_link_options(vesk_options INTERFACE -rdynamic)
