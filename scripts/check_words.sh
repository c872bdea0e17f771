#!/usr/bin/env bash
# Fails on any actor work word reached by a bare number: every word is read
# and written through a typed handle (IntWord, FloatWord, RefWord, VecWord),
# and a handle is made from a number only where it is declared, as
#   constexpr FloatWord kWordSize{60};
# (or a table of such handles), never in an expression. Each family keeps its
# handles in a namespace of its own: only the words that cross families stand
# at global scope, in game/actor.h, and no handle name stands there twice; a
# word two families keep alike (the same name and number in two namespaces
# that one file reads) is such a word, and no family's handle takes the name
# of one of them, nor their number and type under a name of its own that says
# the same (a kWordHullDying{60} beside kWordDying{60}, a kWordTurretStep{72}
# beside kWordTurretAimStep{72}).
# Every handle's number lies in the work words 60 to 91 (the handle types in
# game/actor.h also refuse other numbers at compile time).
#   scripts/check_words.sh [tree]   (the tree this script stands in by default)
set -euo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}"

folders=()
for folder in app engine game frontend tools tests bench fuzz; do
  if [[ -d "$folder" ]]; then folders+=("$folder"); fi
done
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

# One word under two definitions: a handle that one file reaches under the
# same name and number from two namespaces (by `using namespace` or by
# qualifying it) is a word the families share, and a family's handle named as
# a word of game/actor.h hides that word. Both belong once in game/actor.h.
# A family may give a number of those words a meaning of its own on its own
# actors (a hud picture in word 60), but a handle of the same number and type
# whose name carries the first part of the shared word's name (Dying, Turret,
# Smoke...) is that word again under a second name.
report "$(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z |
  xargs -0 awk '
    FNR == 1 { top = 0 }
    match($0, /^[[:space:]]*namespace[[:space:]]+[A-Za-z0-9_]+[[:space:]]*\{/) {
      name = $0; sub(/^[[:space:]]*namespace[[:space:]]+/, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
      stack[++top] = name
      reach[FILENAME, name] = 1
      next
    }
    /^[[:space:]]*namespace[[:space:]]*\{/ { stack[++top] = ""; next }
    /^\}[[:space:]]*\/\/[[:space:]]*namespace/ { if (top > 0) --top; next }
    {
      line = $0
      while (match(line, /using namespace [A-Za-z0-9_]+|[A-Za-z0-9_]+::/)) {
        name = substr(line, RSTART, RLENGTH); sub(/^using namespace /, "", name); sub(/::$/, "", name)
        reach[FILENAME, name] = 1
        line = substr(line, RSTART + RLENGTH)
      }
      files[FILENAME] = 1
    }
    /^[[:space:]]*(inline )?constexpr (Int|Float|Ref|Vec)Word k[A-Za-z0-9_]*/ {
      line = $0
      sub(/^[[:space:]]*(inline )?constexpr /, "", line)
      name = line; sub(/^[A-Za-z]+Word /, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
      value = line; sub(/;.*/, "", value); sub(/^[A-Za-z]+Word [A-Za-z0-9_]+/, "", value)
      kind = line; sub(/ .*/, "", kind)
      ns = top > 0 ? stack[top] : ""
      if (ns == "") {
        if (FILENAME == "game/actor.h") { shared[name] = 1; sharedAt[kind value] = name }
        next
      }
      if (!((ns, name) in where)) { where[ns, name] = FILENAME ":" FNR; def[ns, name] = kind value; names[name] = names[name] " " ns }
    }
    END {
      for (key in where) {
        split(key, part, SUBSEP)
        if (part[2] in shared) print where[key] ": handle " part[2] " of " part[1] " hides the shared word of game/actor.h"
        if (!(def[key] in sharedAt) || part[2] in shared) continue
        other = sharedAt[def[key]]
        stem = substr(other, 6); match(stem, /^[A-Z][a-z0-9]*/); stem = substr(stem, 1, RLENGTH)
        if (match(substr(part[2], 6), stem "([A-Z0-9]|$)")) {
          print where[key] ": handle " part[2] " of " part[1] " is " other " of game/actor.h under a second name"
        }
      }
      for (f in files) for (name in names) {
        n = split(names[name], list, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) {
          a = list[i]; b = list[j]
          if (def[a, name] == def[b, name] && (f, a) in reach && (f, b) in reach && !((a, b, name) in told)) {
            told[a, b, name] = 1
            print where[a, name] ": handle " name " is also " where[b, name] " (" b "), and " f " reads both: define the shared word once in game/actor.h"
          }
        }
      }
    }' | sort || true)"

if ((found)); then
  echo "check_words: work words reached by number, or handles out of place or out of range (listed above)" >&2
  exit 1
fi
echo "check_words: every work word goes through a named handle"
