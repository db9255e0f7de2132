# One interface target carries the project's compile flags, so every
# library, test and tool is built the same way. It stays in the build tree:
# a game that links the installed libraries keeps its own warning flags.
add_library(vesk_options INTERFACE)
target_compile_options(vesk_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Checks the VESK_GUARDED_BY annotations of lite/core/ThreadSafety.h.
  target_compile_options(vesk_options INTERFACE -Wthread-safety)
endif()
# GCC 12 reports std::string concatenation inlined at -O3 as overlapping or
# oversized copies (GCC bugs 105329 and 105651), false alarms that come and
# go with inlining and that -Werror would make fatal. The same code can also
# raise -Warray-bounds, which stays on: where it does, the string is built
# another way (fmt::format for a chain of +, emplace_back for a literal).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vesk_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(VESK_WERROR)
  target_compile_options(vesk_options INTERFACE -Werror)
endif()

# The Debug build serves the edit-test loop: lld links the test programs in
# half the time of the default linker (./setup.sh dev installs it).
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VESK_HAVE_LLD)
  if(VESK_HAVE_LLD)
    target_link_options(vesk_options INTERFACE -fuse-ld=lld)
  endif()
endif()

# VESK_SANITIZE: a list of address, undefined and thread, separated by "," or ";".
string(REPLACE "," ";" _vesk_sanitizers "${VESK_SANITIZE}")
foreach(_s IN LISTS _vesk_sanitizers)
  if(NOT _s MATCHES "^(address|undefined|thread)$")
    message(FATAL_ERROR "VESK_SANITIZE takes address, undefined and thread (comma-separated), not '${_s}'")
  endif()
endforeach()
if("thread" IN_LIST _vesk_sanitizers AND "address" IN_LIST _vesk_sanitizers)
  message(FATAL_ERROR "VESK_SANITIZE: thread cannot be combined with address; build them in two folders")
endif()
if(_vesk_sanitizers)
  list(JOIN _vesk_sanitizers "," _vesk_san_list)
  set(_vesk_san -fsanitize=${_vesk_san_list} -fno-omit-frame-pointer)
  if("undefined" IN_LIST _vesk_sanitizers)
    # A report fails the test instead of scrolling past.
    list(APPEND _vesk_san -fno-sanitize-recover=undefined)
  endif()
  target_compile_options(vesk_options INTERFACE ${_vesk_san})
  target_link_options(vesk_options INTERFACE ${_vesk_san})
endif()
