#!/usr/bin/env bash
# Installs what the game needs, builds it with its stand-in data set and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=OFF
cmake --build "$root/build/release"
cd "$root/build/release/data"
exec ../korvandrake
