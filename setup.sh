#!/usr/bin/env bash
# Sets up a Debian 12 machine for Vesk, builds it, then runs one job:
#   ./setup.sh run [player options]   the host program, vesk-player
#   ./setup.sh test                   the whole test suite
#   ./setup.sh bench [filter]         the benchmarks
#   ./setup.sh fuzz [SECONDS]         the fuzz targets, built with clang in build-fuzz (fuzz/run.sh)
#   ./setup.sh build                  only set up and build
# Safe to run again: it installs only what is missing and builds incrementally.
set -euo pipefail
cd "$(dirname "$0")"

job=${1:-build}
[ $# -gt 0 ] && shift

packages=(
  g++ cmake ninja-build pkg-config
  libfmt-dev            # formatting with positional "{0}" placeholders
  libssl-dev            # SHA-256, MD5, Base64 (libcrypto)
  zlib1g-dev            # zlib, the peer of the CRC-32 benchmark
  libdeflate-dev        # CRC-32
  libpcre2-dev          # regular expressions
  libutfcpp-dev         # UTF-8 / UTF-16 conversion
  nlohmann-json3-dev    # JSON trees
  libzip-dev            # zip archives
  libstb-dev            # image decoding and encoding, TrueType text
  fonts-dejavu-core     # fonts for the text tests and the player's demo
  libsndfile1-dev       # audio decoding and WAV writing
  libcurl4-openssl-dev  # web requests
  libasio-dev           # TCP sockets (standalone Asio)
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libfccp-dev           # a peer CSV reader for the benchmarks
  libboost-dev          # Boost.Signals2, the peer of the message benchmark
)
[ "$job" = fuzz ] && packages+=(clang-16 libclang-rt-16-dev) # libFuzzer and the sanitizers
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fuzzing has its own compiler and build folder.
[ "$job" = fuzz ] && exec fuzz/run.sh "$@"

build_dir=${VESK_BUILD_DIR:-build}
jobs=${VESK_JOBS:-$(nproc)}
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=${VESK_BUILD_TYPE:-Release})
[ "${CI:-}" = "true" ] && cmake_args+=(-DVESK_WERROR=ON)
[ "$job" = "bench" ] && cmake_args+=(-DVESK_BUILD_BENCH=ON)
[ -n "${VESK_SANITIZE:-}" ] && cmake_args+=(-DVESK_SANITIZE="$VESK_SANITIZE")

cmake -S . -B "$build_dir" "${cmake_args[@]}" > "$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs"

case "$job" in
  build) ;;
  run)   exec "$build_dir/apps/player/vesk-player" --package "$build_dir/example-package" --data "$build_dir/example-data" "$@" ;;
  test)  exec ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "$@" ;;
  bench) for b in "$build_dir"/bench/vesk_bench_*; do "$b" ${1:+--benchmark_filter="$1"}; done ;;
  *)     echo "setup: unknown job '$job' (run, test, bench, fuzz or build)" >&2; exit 2 ;;
esac
