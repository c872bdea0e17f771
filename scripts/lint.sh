#!/usr/bin/env bash
# The house style, checked: clang-format over every C++ file of the tree
# (a file that would change fails), then clang-tidy's naming checks over every
# translation unit of a build's compile_commands.json, in parallel (a job for
# every core, or as many as KORVAN_JOBS=N asks).
#   scripts/lint.sh [build-dir]     (default build/test, as scripts/test.sh makes it)
#   scripts/lint.sh --fix-format    rewrites the files in the house style instead
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t files < <(git ls-files '*.cpp' '*.h')
jobs="${KORVAN_JOBS:-$(nproc)}"

if [[ "${1:-}" == "--fix-format" ]]; then
  printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 16 clang-format -i
  exit 0
fi

build="${1:-$root/build/test}"
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "lint: no $build/compile_commands.json (run scripts/test.sh first)" >&2
  exit 1
fi

printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 16 clang-format --dry-run -Werror
echo "lint: clang-format finds the tree in the house style"

# Every translation unit of ours in the build; the headers come with them.
# clang-tidy reads the build's commands without what only GCC takes there:
# the test program's precompiled header and GCC's own warning names.
tidy="$build/clang-tidy"
mkdir -p "$tidy"
sed -e 's| -Winvalid-pch -include [^ ]*/cmake_pch\.hxx||g' -e 's| -Wno-maybe-uninitialized||g' \
  "$build/compile_commands.json" >"$tidy/compile_commands.json"
run-clang-tidy -p "$tidy" -j "$jobs" -quiet "^$root/(app|engine|game|frontend|tools|platform|content|tests|bench|fuzz)/" \
  > "$build/clang-tidy.log" 2>&1 || {
  grep -E 'error:|warning:' "$build/clang-tidy.log" | sort -u >&2
  echo "lint: clang-tidy naming checks fail (full log in $build/clang-tidy.log)" >&2
  exit 1
}
echo "lint: clang-tidy naming checks pass"
