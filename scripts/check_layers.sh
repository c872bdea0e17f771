#!/usr/bin/env bash
# Lists every #include that runs upward through the layers and fails on one.
# From the bottom: platform, engine, play (game/), front end and developer
# tools, application. A file may include its own layer and those below it.
#   scripts/check_layers.sh [build-dir]
# Only the platform includes the system libraries' headers (SDL, GL, X11,
# FreeType, fontconfig, FluidSynth, libcdio, libpng, libjpeg, zlib).
# With a build directory it also proves that the build refuses such an
# include: a file of each layer, compiled as that build compiles it, must fail
# on an include of the layer above; above the platform it must fail on
# <SDL.h> and <ft2build.h> as well (which the platform's own file finds), and
# its include path must hold the layers' folders of links alone, so that no
# system library's include folder (SDL2, freetype2, libpng16, ...) reaches it.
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

system='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|ft2build\.h|freetype/|fontconfig/|epoxy/|GL/|X11/|fluidsynth|cdio/|png\.h|pngconf\.h|jpeglib\.h|zlib\.h)'
while IFS=: read -r file line text; do
  echo "$file:$line: a system library's header above the platform: ${text#"${text%%[![:space:]]*}"}"
  found=1
done < <(grep -rnE "$system" engine game frontend tools app --include='*.cpp' --include='*.h' || true)

if ((found)); then
  echo "check_layers: includes above the including file's layer or of a system library (listed above)" >&2
  exit 1
fi
echo "check_layers: every include runs downward, and only the platform includes the system libraries"

[[ $# -ge 1 ]] || exit 0
python3 - "$1/compile_commands.json" <<'PY'
import json, os, shlex, subprocess, sys

# A layer's file and a header of the layer above it (none above the application).
probes = [("platform/", "engine/system/random.h"), ("engine/", "game/actor.h"), ("game/", "frontend/settings.h"),
          ("frontend/", "app/app.h"), ("tools/", "app/app.h"), ("app/", None)]
# Headers of system libraries that live in include folders of their own, so
# that only a file given those folders finds them.
system_headers = ["SDL.h", "ft2build.h"]
commands = json.load(open(sys.argv[1]))
views = os.path.realpath(os.path.join(os.path.dirname(sys.argv[1]), "layers")) + os.sep
failed = False


def fail(message):
    global failed
    print(f"check_layers: {message}", file=sys.stderr)
    failed = True


def include_folders(args):
    found, rest = [], iter(args)
    for a in rest:
        for option in ("-isystem", "-iquote", "-idirafter", "-I"):
            if a.startswith(option):
                found.append(a[len(option):] or next(rest, ""))
                break
    return found


for folder, upper in probes:
    entry = next((c for c in commands if "/" + folder in c["file"] and "/tests/" not in c["file"]), None)
    if entry is None:
        fail(f"no compile command for {folder}")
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

    def compiles(source):
        run = subprocess.run([args[0], *flags, "-fsyntax-only", "-x", "c++", "-"], input=source, text=True,
                             capture_output=True, cwd=entry["directory"])
        return run.returncode == 0

    if upper and compiles(f'#include "{upper}"\n'):
        fail(f'a file of {folder} compiles with #include "{upper}"')
    platform = folder == "platform/"
    for header in system_headers:
        if compiles(f"#include <{header}>\n") != platform:
            fail(f"a file of {folder} " + ("cannot find" if platform else "compiles with") + f" #include <{header}>")
    if not platform:
        for given in include_folders(args[1:]):
            path = os.path.realpath(os.path.join(entry["directory"], given))
            if not path.startswith(views):
                fail(f"a file of {folder} is given the include folder {given}")
sys.exit(1 if failed else 0)
PY
echo "check_layers: the build refuses an include of the layer above in every layer, and the system libraries' folders above the platform"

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
