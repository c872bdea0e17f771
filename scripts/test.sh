#!/usr/bin/env bash
# Installs what the build needs, builds the tests (debug, with AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs them. Arguments
# go to ctest: `bash scripts/test.sh -LE slow` leaves out the whole-game runs.
# `bash scripts/test.sh --build-only` builds and runs nothing;
# `--run-only` runs the tests of the build there is, touching nothing of it.
#
# The build and ctest run as many jobs at once as there are cores, or as
# `-j N` (`--jobs N`) or KORVAN_JOBS=N ask: `bash scripts/test.sh -j 4 -LE slow`
# leaves the other cores of a shared machine to the rest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${KORVAN_JOBS:-$(nproc)}"
build_only=0
run_only=0
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --run-only) run_only=1 ;;
    -j | --jobs)
      [ $# -ge 2 ] || { echo "$1 needs a number of jobs" >&2; exit 2; }
      jobs="$2"
      shift
      ;;
    -j*) jobs="${1#-j}" ;;
    --jobs=*) jobs="${1#--jobs=}" ;;
    *) ctest_args+=("$1") ;;
  esac
  shift
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "the number of jobs must be a whole number above 0, not '$jobs'" >&2
  exit 2
fi
build="$root/build/test"
if [ "$run_only" = 0 ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAN_SANITIZE=ON -DKORVAN_WERROR=ON
  cmake --build "$build" -j "$jobs"
fi
[ "$build_only" = 1 ] && exit 0
cd "$build"
ctest --output-on-failure --timeout 300 -j "$jobs" "${ctest_args[@]}"
