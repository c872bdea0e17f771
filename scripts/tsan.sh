#!/usr/bin/env bash
# Builds with ThreadSanitizer (debug, in build/tsan) the program of the tests
# that start threads of the game's own or are called from them (sound
# loading, songs on the synthesizer, the mixer's audio thread on a device,
# the CD reader, the master volume, the clock's timers and the message queue
# that other threads post to; tests/CMakeLists.txt lists their files), and
# runs it. A race report fails the run (the sanitizer's exit status,
# tests/sanitizer_options.cpp). Arguments go to the test program;
# `--build-only` builds and runs nothing. The build runs as many jobs at once
# as there are cores, or as KORVAN_JOBS=N asks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/tsan"
jobs="${KORVAN_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVAN_TSAN=ON -DKORVAN_BENCH=OFF >/dev/null
cmake --build "$build" --target korvan_thread_tests -j "$jobs"
[[ "${1:-}" == --build-only ]] && exit 0
cd "$build/tests"
./korvan_thread_tests "$@"
