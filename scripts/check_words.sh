#!/usr/bin/env bash
# Fails on any actor work word reached by a bare number: every word is read
# and written through a typed handle (IntWord, FloatWord, RefWord, VecWord),
# and a handle is made from a number only where it is declared, as
#   constexpr FloatWord kWordSize{60};
# (or a table of such handles), never in an expression. Each family keeps its
# handles in a namespace of its own: only the words that cross families stand
# at global scope, in game/actor.h, and no handle name stands there twice.
# Every handle's number lies in the work words 60 to 91 (the handle types in
# game/actor.h also refuse other numbers at compile time).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

folders=(app engine game frontend tools tests bench fuzz)
found=0
report() {
  if [[ -n "$1" ]]; then
    echo "$1"
    found=1
  fi
}

# The raw words and the old numbered accessors.
report "$(grep -rnE '(->|\.)work\[|(->|\.)(Int|Float|Ref)\(' "${folders[@]}" --include='*.cpp' --include='*.h' |
  grep -v '^game/actor\.h:' || true)"
# Handles made from a number or an expression outside a declaration.
report "$(grep -rnE '\b(Int|Float|Ref|Vec)Word *[({]' "${folders[@]}" --include='*.cpp' --include='*.h' |
  grep -v '^game/actor\.h:' |
  grep -vE '^[^:]+:[0-9]+:\s*(inline )?constexpr (Int|Float|Ref|Vec)Word k\w+(\{[0-9]+\}|\[[0-9]*\] = \{((Int|Float|Ref|Vec)Word\{[0-9]+\}(, )?)+\});' || true)"
# A vector of words by its first number.
report "$(grep -rnE '(->|\.)(Vec|SetVec|Word)\( *[0-9]' "${folders[@]}" --include='*.cpp' --include='*.h' || true)"

# Handle declarations: a name at global scope outside game/actor.h or in two
# places, or a number outside the work words (a VecWord takes three words from
# its number).
report "$(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z |
  xargs -0 awk '
    FNR == 1 { depth = 0 }
    /^[[:space:]]*namespace[[:space:]]*[A-Za-z0-9_]*[[:space:]]*\{/ { ++depth; next }
    /^\}[[:space:]]*\/\/[[:space:]]*namespace/ { if (depth > 0) --depth; next }
    /^[[:space:]]*(inline )?constexpr (Int|Float|Ref|Vec)Word k[A-Za-z0-9_]*/ {
      line = $0
      sub(/^[[:space:]]*(inline )?constexpr /, "", line)
      kind = line; sub(/Word.*/, "", kind)
      name = line; sub(/^[A-Za-z]+Word /, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
      if (depth == 0) {
        if (name in seen) print FILENAME ":" FNR ": handle " name " is also defined at global scope in " seen[name]
        else seen[name] = FILENAME ":" FNR
        if (FILENAME != "game/actor.h") print FILENAME ":" FNR ": handle " name " stands at global scope (only the words of game/actor.h do; a family names its own in its namespace)"
      }
      rest = line
      while (match(rest, /\{[0-9]+\}/)) {
        n = substr(rest, RSTART + 1, RLENGTH - 2) + 0
        last = kind == "Vec" ? n + 2 : n
        if (n < 60 || last > 91) print FILENAME ":" FNR ": handle " name " names word " n ", outside 60 to 91"
        rest = substr(rest, RSTART + RLENGTH)
      }
    }' || true)"

if ((found)); then
  echo "check_words: work words reached by number, or handles out of place or out of range (listed above)" >&2
  exit 1
fi
echo "check_words: every work word goes through a named handle"
