#!/usr/bin/env bash
# Lists every #include that runs upward through the layers and fails on one.
# From the bottom: platform, engine, play (game/), front end and developer
# tools, application. A file may include its own layer and those below it.
#   scripts/check_layers.sh [build-dir]
# With a build directory it also proves that the build refuses such an
# include: a file of each layer, compiled as that build compiles it, must fail
# on an include of the layer above.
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

[[ $# -ge 1 ]] || exit 0
python3 - "$1/compile_commands.json" <<'PY'
import json, shlex, subprocess, sys

# A layer's file and a header of the layer above it.
probes = [("platform/", "engine/system/random.h"), ("engine/", "game/actor.h"),
          ("game/", "frontend/settings.h"), ("frontend/", "app/app.h"), ("tools/", "app/app.h")]
commands = json.load(open(sys.argv[1]))
failed = False
for folder, upper in probes:
    entry = next((c for c in commands if "/" + folder in c["file"] and "/tests/" not in c["file"]), None)
    if entry is None:
        print(f"check_layers: no compile command for {folder}", file=sys.stderr)
        failed = True
        continue
    args = entry.get("arguments") or shlex.split(entry["command"])
    flags, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-MD", "-MMD") and a != entry["file"]:
            flags.append(a)
    source = f'#include "{upper}"\n'
    run = subprocess.run([args[0], *flags, "-fsyntax-only", "-x", "c++", "-"], input=source, text=True,
                         capture_output=True, cwd=entry["directory"])
    if run.returncode == 0:
        print(f"check_layers: a file of {folder} compiles with #include \"{upper}\"", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PY
echo "check_layers: the build refuses an include of the layer above in every layer"

python3 - "$1" <<'PY'
import subprocess, sys

# Each layer's library from the bottom up: the symbols it leaves undefined may
# be defined below it, never by a strong definition in a layer above.
layers = ["platform", "engine", "play", "frontend", "app"]


def symbols(layer, flag):
    out = subprocess.run(["nm", "-g", flag, f"{sys.argv[1]}/libkorvan_{layer}.a"], capture_output=True, text=True,
                         check=True).stdout
    if flag == "-u":
        return {p[1] for p in (line.split() for line in out.splitlines()) if len(p) == 2 and p[0] == "U"}
    return {p[2] for p in (line.split() for line in out.splitlines()) if len(p) == 3 and p[1] in "TDBRG"}


defined = {layer: symbols(layer, "--defined-only") for layer in layers}
failed = False
for i, layer in enumerate(layers):
    needed = symbols(layer, "-u")
    for upper in layers[i + 1:]:
        for name in sorted(needed & defined[upper]):
            shown = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip()
            print(f"check_layers: korvan_{layer} uses {shown}, defined in korvan_{upper}", file=sys.stderr)
            failed = True
sys.exit(1 if failed else 0)
PY
echo "check_layers: every layer's library links with the layers below it alone"
