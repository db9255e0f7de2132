#!/usr/bin/env bash
# CI's fuzz job: builds the fuzz targets with clang, warnings as errors, and
# runs each for 30 seconds, VESK_JOBS of them at a time (at most 4). Fails on
# any finding (an oracle failure, a sanitizer report, a crash, a hang, a
# leak or running out of memory), naming the input it kept. Prints the
# build's time, each target's and the whole job's.
#
#   scripts/fuzz-ci.sh [SECONDS]        (default 30 per target)
#
# The build lives in build-fuzz; an input that broke a target is in
# build-fuzz/findings/<target>/, replayed with build-fuzz/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
status=0
CI=true ./setup.sh fuzz "$seconds" || status=$?
echo "fuzz-ci: $SECONDS s in all, $([ "$status" = 0 ] && echo passed || echo FAILED)"
exit "$status"
