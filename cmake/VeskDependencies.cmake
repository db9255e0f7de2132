# Every dependency is a Debian package that setup.sh installs.
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED) # the peer of the CRC-32 benchmark
find_package(utf8cpp REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
find_package(nlohmann_json REQUIRED)
# Debian's libzip CMake package needs its command-line tools; pkg-config does not.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# The headless engine decodes images with stb and sounds with libsndfile.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# Web requests go over libcurl's multi interface; sockets over standalone Asio (header-only).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(vesk_asio INTERFACE)
target_include_directories(vesk_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(vesk_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# GCC 12 reports a "potential null pointer dereference" inside Asio's inlined
# scheduler (a false alarm that SYSTEM does not silence at -O2).
target_compile_options(vesk_asio INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-null-dereference>)
