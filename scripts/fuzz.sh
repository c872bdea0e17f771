#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) in build/fuzz and
# runs each of them at once for the given number of seconds.
#
#   bash scripts/fuzz.sh                  # every target for 15 s
#   bash scripts/fuzz.sh 600              # every target for 10 minutes
#   bash scripts/fuzz.sh 3600 pack replay # only these targets
#   bash scripts/fuzz.sh --build-only     # builds every target, runs none
#
# The build runs as many jobs at once as there are cores, or as KORVAN_JOBS=N
# asks.
# Each target keeps the inputs it found worth keeping in build/fuzz/corpus/<target>
# (so a later run goes on from there) and starts from the generator's seeds in
# build/fuzz/fuzz-seeds/<target>. An input that crashes, leaks, times out or
# trips a sanitizer is written to build/fuzz/findings/<target>/ and the script
# exits with 1; the log of each run is build/fuzz/logs/<target>.log. Rerun one
# finding with build/fuzz/fuzz/fuzz_<target> <file>.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_only=0
if [[ "${1:-}" == --build-only ]]; then
  build_only=1
  shift
fi
seconds="${1:-15}"
shift || true
targets=("$@")
# Every target of fuzz/targets.txt, the one list of them.
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(grep -E '^[a-z0-9_]+$' "$root/fuzz/targets.txt")

"$root/scripts/deps.sh"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVAN_FUZZ=ON -DKORVAN_TESTS=OFF -DKORVAN_BENCH=OFF >/dev/null
cmake --build "$build" -j "${KORVAN_JOBS:-$(nproc)}" --target korvan_fuzz_seed_files $(printf 'fuzz_%s ' "${targets[@]}")
[ $build_only -eq 0 ] || exit 0

mkdir -p "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  (cd "$build/findings/$t" &&
    exec "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
      "$build/corpus/$t" "$build/fuzz-seeds/$t") >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)"
  printf '%-9s %-8s %s inputs in %s s\n' "$t" "$result" "${runs:-?}" "$seconds"
done
[ $status -eq 0 ] || echo "findings: $build/findings/ (logs in $build/logs/)" >&2
exit $status
