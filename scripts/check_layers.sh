#!/usr/bin/env bash
# Lists every #include that runs upward through the layers and fails on one.
# From the bottom: platform, engine, play (game/), front end and developer
# tools, application. A file may include its own layer and those below it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

rank() {
  case "$1" in
    platform) echo 0 ;;
    engine) echo 1 ;;
    game) echo 2 ;;
    frontend | tools) echo 3 ;;
    app) echo 4 ;;
    *) echo -1 ;;
  esac
}

found=0
for folder in platform engine game frontend tools app; do
  own=$(rank "$folder")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    theirs=$(rank "$target")
    if ((theirs > own)); then
      echo "$file:$line: $folder includes $target: ${text#"${text%%[![:space:]]*}"}"
      found=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$folder" --include='*.cpp' --include='*.h' || true)
done

if ((found)); then
  echo "check_layers: includes above the including file's layer (listed above)" >&2
  exit 1
fi
echo "check_layers: every include runs downward"
