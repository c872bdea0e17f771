#!/usr/bin/env bash
# Fails on any actor work word reached by a bare number: every word is read
# and written through a typed handle (IntWord, FloatWord, RefWord, VecWord),
# and a handle is made from a number only where it is declared, as
#   constexpr FloatWord kWordSize{60};
# (or a table of such handles), never in an expression.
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

if ((found)); then
  echo "check_words: work words reached by number (listed above); name them as handles" >&2
  exit 1
fi
echo "check_words: every work word goes through a named handle"
