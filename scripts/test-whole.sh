#!/usr/bin/env bash
# Runs every test program of a built tree whole, in one process each, in a
# shuffled order: a test that leaves process-wide state behind fails a later
# one here, where ctest's one process per test would hide it.
#   scripts/test-whole.sh [BUILD_DIR] [gtest options]     (default: build)
# VESK_TEST_SEED=N repeats the orders of a run (each run prints its seed);
# VESK_WHOLE_SKIP="vesk_x_tests ..." names programs not to run, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
[ $# -gt 0 ] && shift
shopt -s nullglob
programs=("$build_dir"/tests/vesk_*_tests)
[ ${#programs[@]} -gt 0 ] || { echo "test-whole: no test programs in '$build_dir/tests'; build it first" >&2; exit 2; }

seed=${VESK_TEST_SEED:-$((RANDOM % 99999 + 1))}
failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  if [[ " ${VESK_WHOLE_SKIP:-} " == *" $name "* ]]; then
    echo "test-whole: $name skipped (VESK_WHOLE_SKIP)"
    continue
  fi
  log=$build_dir/tests/$name.whole.log
  if "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 "$@" > "$log" 2>&1; then
    echo "test-whole: $name passed"
  else
    failed+=("$name")
    echo "test-whole: $name FAILED; the last lines of $log:"
    tail -n 25 "$log" | sed 's/^/    /'
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "test-whole: failed: ${failed[*]} (VESK_TEST_SEED=$seed repeats the orders)" >&2; exit 1; }
echo "test-whole: every program passed (VESK_TEST_SEED=$seed)"
