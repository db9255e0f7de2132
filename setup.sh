#!/usr/bin/env bash
# Sets up a Debian 12 machine for Vesk, builds it, then runs one job:
#   ./setup.sh run [player options]   the example game package in the host program, vesk-player
#   ./setup.sh test [ctest options]   the whole test suite, each test in its own process
#   ./setup.sh dev [ctest options]    the same on the fast debug build, for the edit-test loop
#   ./setup.sh bench [filter]         the benchmarks
#   ./setup.sh fuzz [SECONDS]         the fuzz targets, built with clang in build-fuzz (fuzz/run.sh)
#   ./setup.sh build [target...]      only set up and build: everything, or the targets named
#                                     (vesk_benches builds the benchmarks without running them)
#
# A variant is chosen by the environment and built in a folder of its own, so
# switching never rebuilds another variant and no setting sticks to a folder:
#   VESK_BUILD_TYPE  Release (default), Debug or RelWithDebInfo; the dev job uses Debug
#   VESK_SANITIZE    address, undefined or thread, or a comma list: address,undefined
#   VESK_CXX         the C++ compiler: g++ (default) or clang++-16
#   VESK_WERROR      ON or OFF: warnings as errors (default ON when CI=true)
#   VESK_BUILD_DIR   a folder of your choice instead of the one the variant names
#   VESK_JOBS        parallel jobs (default: every core)
# The folder is build/ for the default variant, otherwise build-<variant>,
# for example build-debug or build-clang-address-undefined.
#
# Safe to run again: it installs only what is missing and builds incrementally.
set -euo pipefail
cd "$(dirname "$0")"

job=${1:-build}
[ $# -gt 0 ] && shift
case "$job" in
  run|test|dev|bench|fuzz|build) ;;
  *) echo "setup: unknown job '$job' (run, test, dev, bench, fuzz or build)" >&2; exit 2 ;;
esac

build_type=${VESK_BUILD_TYPE:-Release}
[ "$job" = dev ] && build_type=Debug
sanitize=${VESK_SANITIZE:-}
cxx=${VESK_CXX:-g++}
werror=${VESK_WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
jobs=${VESK_JOBS:-$(nproc)}

# --- Debian packages --------------------------------------------------------
packages=(
  g++ cmake ninja-build pkg-config
  libfmt-dev            # formatting with positional "{0}" placeholders
  libssl-dev            # SHA-256, MD5, Base64 (libcrypto)
  zlib1g-dev            # zlib, the peer of the CRC-32 benchmark
  libdeflate-dev        # CRC-32, inflating bundle entries
  libpcre2-dev          # regular expressions
  libutfcpp-dev         # UTF-8 / UTF-16 conversion
  nlohmann-json3-dev    # JSON trees
  libzip-dev            # zip archives
  libcli11-dev          # command lines of the host programs
  libstb-dev            # image decoding and encoding, TrueType text
  fonts-dejavu-core     # fonts for the text tests and the player's demo
  libsndfile1-dev       # audio decoding and WAV writing
  libcurl4-openssl-dev  # web requests
  libasio-dev           # TCP sockets (standalone Asio)
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libfccp-dev           # a peer CSV reader for the benchmarks
  libboost-dev          # Boost.Signals2, the peer of the message benchmark
  locales               # a comma-decimal locale for the locale tests
)
case "$cxx" in
  # The compiler, its sanitizer runtimes, and llvm-symbolizer-16, which they
  # look for to name functions and lines in their reports.
  clang++-16) packages+=(clang-16 libclang-rt-16-dev llvm-16) ;;
  g++) ;;
  *) echo "setup: VESK_CXX must be g++ or clang++-16, not '$cxx'" >&2; exit 2 ;;
esac
# libFuzzer and the sanitizers it runs under
[ "$job" = fuzz ] && packages+=(clang-16 libclang-rt-16-dev llvm-16)
[ "$build_type" = Debug ] && packages+=(lld)  # links the Debug build fast

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that number texts ignore a locale that writes "0,5".
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the locale de_DE.UTF-8"
  $sudo sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen > /dev/null
  $sudo locale-gen > /dev/null
fi

# Fuzzing has its own compiler and build folder.
[ "$job" = fuzz ] && exec fuzz/run.sh "$@"

# --- Configure and build -----------------------------------------------------
variant=()
[ "$build_type" != Release ] && variant+=("${build_type,,}")
[ "$cxx" != g++ ] && variant+=(clang)
[ -n "$sanitize" ] && variant+=("${sanitize//,/-}")
if [ -n "${VESK_BUILD_DIR:-}" ]; then
  build_dir=$VESK_BUILD_DIR
elif [ ${#variant[@]} -eq 0 ]; then
  build_dir=build
else
  build_dir=build-$(IFS=-; echo "${variant[*]}")
fi

# Every setting is passed every time, so a folder always builds what the
# environment asks for. A folder already configured with the same settings
# is not configured again (the build re-runs CMake when a CMake file changes).
cmake_args=(-G Ninja
  -DCMAKE_BUILD_TYPE="$build_type"
  -DCMAKE_CXX_COMPILER="$(command -v "$cxx")"
  -DVESK_WERROR="$werror"
  -DVESK_SANITIZE="$sanitize"
  -DVESK_BUILD_BENCH=ON)
mkdir -p "$build_dir"
if [ ! -f "$build_dir/build.ninja" ] || [ "$(cat "$build_dir/setup.settings" 2>/dev/null)" != "${cmake_args[*]}" ]; then
  rm -f "$build_dir/setup.settings"
  cmake -S . -B "$build_dir" "${cmake_args[@]}" > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
  echo "${cmake_args[*]}" > "$build_dir/setup.settings"
fi
targets=()
[ "$job" = build ] && targets=("$@")
[ "$job" = bench ] && targets=(all vesk_benches)
build=(cmake --build "$build_dir" -j "$jobs")
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
"${build[@]}"

case "$job" in
  build) ;;
  run)   exec "$build_dir/apps/player/vesk-player" --package "$build_dir/example-package" --data "$build_dir/example-data" "$@" ;;
  test|dev) exec ctest --test-dir "$build_dir" --output-on-failure --no-label-summary -j "$jobs" "$@" ;;
  bench) for b in "$build_dir"/bench/vesk_bench_*; do "$b" ${1:+--benchmark_filter="$1"}; done ;;
esac
