#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and builds and runs the small
# game of tests/install against it, as a game's own build would:
#   scripts/install-smoke.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
[ -f "$build_dir/CMakeCache.txt" ] || { echo "install-smoke: '$build_dir' is not a configured build folder; run ./setup.sh build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; exit 1; }
# What a game sees: no private headers, no test helpers.
if leaked=$(cd "$work/prefix/include/vesk" && find . -path '*/internal/*' -o -name '*Test*' | grep .); then
  echo "install-smoke: private headers were installed:" >&2; echo "$leaked" >&2; exit 1
fi
cmake -S tests/install -B "$work/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" \
  > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/game" -j "${VESK_JOBS:-$(nproc)}"
(cd "$work" && "$work/game/game")
