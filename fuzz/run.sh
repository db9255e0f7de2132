#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a while:
#   fuzz/run.sh [SECONDS] [TARGET...]        ("./setup.sh fuzz [SECONDS]" runs it)
# SECONDS per target (default 60); TARGET names such as csv or zip_read
# (default: all). Targets run side by side, VESK_JOBS of them (at most 4).
#
# The build lives in build-fuzz (VESK_FUZZ_BUILD_DIR). Each target starts
# from the seeds that vesk_fuzz_seeds writes and from the corpus that
# earlier runs kept in build-fuzz/corpus/<target>. An input that breaks a
# target is saved in build-fuzz/findings/<target>/ and the run fails,
# naming it; replay it with: build-fuzz/fuzz/fuzz_<target> FILE
set -euo pipefail

# All in one function, read whole before it runs, so the script can be
# edited while a long run goes on.
main() {
  cd "$(dirname "$0")/.."

  seconds=${1:-60}
  [ $# -gt 0 ] && shift
  case "$seconds" in
    ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
  esac
  build_dir=${VESK_FUZZ_BUILD_DIR:-build-fuzz}
  jobs=${VESK_JOBS:-$(nproc)}
  [ "$jobs" -gt 4 ] && jobs=4

  for tool in clang-16 clang++-16; do
    command -v "$tool" > /dev/null || { echo "fuzz: $tool is missing (./setup.sh fuzz installs it)" >&2; exit 1; }
  done
  mkdir -p "$build_dir"
  cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_FUZZ=ON -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_APPS=OFF)
  [ "${CI:-}" = "true" ] && cmake_args+=(-DVESK_WERROR=ON)
  CC=clang-16 CXX=clang++-16 cmake -S . -B "$build_dir" "${cmake_args[@]}" > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
  local build_start=$SECONDS
  cmake --build "$build_dir" -j "$jobs" --target vesk_fuzzers
  echo "fuzz: built in $((SECONDS - build_start)) s"

  seeds="$build_dir/seeds"
  rm -rf "$seeds"
  "$build_dir/fuzz/vesk_fuzz_seeds" "$seeds"

  if [ $# -gt 0 ]; then
    targets=("$@")
  else
    targets=()
    for bin in "$build_dir"/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
  fi
  for t in "${targets[@]}"; do
    [ -x "$build_dir/fuzz/fuzz_$t" ] || { echo "fuzz: no target '$t' (see $build_dir/fuzz/fuzz_*)" >&2; exit 2; }
  done

  # Stack texts of sanitizer reports name their functions.
  if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
    for s in llvm-symbolizer-16 llvm-symbolizer; do
      if command -v "$s" > /dev/null; then export ASAN_SYMBOLIZER_PATH=$(command -v "$s"); break; fi
    done
  fi

  # Targets that work on files get a scratch folder in memory where there is one.
  scratch_root=/dev/shm
  [ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=${TMPDIR:-/tmp}
  scratch=$(mktemp -d "$scratch_root/vesk-fuzz.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT

  run_target() {
    local t=$1 corpus="$build_dir/corpus/$1" findings="$build_dir/findings/$1"
    local dict=()
    [ -f "$seeds/$t.dict" ] && dict=(-dict="$seeds/$t.dict")
    mkdir -p "$corpus" "$findings" "$scratch/$t"
    local status=0 start=$SECONDS
    TMPDIR="$scratch/$t" "$build_dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="$findings/" "${dict[@]}" "$corpus" "$seeds/$t" > "$build_dir/findings/$t.log" 2>&1 || status=$?
    echo "$status" > "$build_dir/findings/$t.status"
    echo "$((SECONDS - start))" > "$build_dir/findings/$t.time"
  }

  echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
  local run_start=$SECONDS
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_target "$t" &
  done
  wait

  failed=0
  for t in "${targets[@]}"; do
    log="$build_dir/findings/$t.log"
    took=$(cat "$build_dir/findings/$t.time")
    if [ "$(cat "$build_dir/findings/$t.status")" = 0 ]; then
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
      cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
      echo "fuzz: $t ok in $took s, ${runs:-?} inputs, ${cov:-cov: ?}"
    else
      failed=1
      artifact=$(grep -o "Test unit written to .*" "$log" | sed 's/Test unit written to //' | tail -1 || true)
      echo "fuzz: $t FAILED after $took s: ${artifact:-see $log}"
      grep -m1 -E "Fuzz oracle failed|ERROR: (AddressSanitizer|libFuzzer)|runtime error" "$log" | sed 's/^/fuzz:   /' || true
    fi
  done
  echo "fuzz: targets ran in $((SECONDS - run_start)) s"
  exit $failed
}

main "$@"
