#!/usr/bin/env bash
# Long crash soak of the save files: a child process saves without pause and
# is killed with SIGKILL at random moments, COUNT times; after every kill each
# data file must decode and hold a value written for its name.
#
#   scripts/save-crash-soak.sh [COUNT] [BUILD_DIR]     (defaults: 1000, build)
#
# The test suite runs the same test with a few dozen kills.
set -euo pipefail

count="${1:-1000}"
build="${2:-build}"
if ! [[ "$count" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [COUNT] [BUILD_DIR]   (COUNT: a positive number of kills)" >&2
  exit 2
fi
tests="$build/tests/vesk_lite_tests"
if [[ ! -x "$tests" ]]; then
  echo "$0: no test program at $tests; build first (cmake --build $build)" >&2
  exit 2
fi

echo "save crash soak: $count kills"
VESK_SAVE_CRASH_KILLS="$count" exec "$tests" --gtest_filter='SaveCrash.*'
