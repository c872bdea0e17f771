#!/usr/bin/env bash
# Installs what the build needs, builds the tests (debug, with AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs them. Arguments
# go to ctest: `bash scripts/test.sh -LE slow` leaves out the whole-game runs.
# `bash scripts/test.sh --build-only` builds and runs nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAN_SANITIZE=ON -DKORVAN_WERROR=ON
cmake --build "$build"
[ "${1:-}" = "--build-only" ] && exit 0
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
