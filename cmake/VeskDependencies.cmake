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
