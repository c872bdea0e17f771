#!/usr/bin/env bash
# The game as a player meets it: the release build in a 640x480 window on an
# Xvfb display (Mesa's software renderer), driven by xdotool for a fixed time:
# the logo and the title, then a game of the first stage with the arrow keys and
# the main button. Prints, for the play phase, the CPU in cores (all threads,
# from /proc) and the frames per second (Mesa's own count), and for the whole
# run the peak memory and the time from exec to the first frame shown.
#
# With --peer, chromium-bsu (Debian's package; `chromium-bsu -w -v 1 -na`,
# started with Return, firing with a held space) runs the same way in turns
# with the game, and the medians of both are printed side by side with their
# ratio. This machine's speed drifts, so only figures of one run compare.
# The last column is the median time a buffer swap takes in play: the
# software renderer finishes the frame's drawing, and any copy into the
# window queued before the swap, inside it.
#
#   bench/window_bench.sh [--peer] [--runs N] [--seconds S] [--game PATH]
#
# Needs: xvfb, xdotool, a C compiler (for the swap timer), and for --peer
# chromium-bsu; openbox is used when it is there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
peer=0
runs=1
seconds=40
game="$root/build/release/korvandrake"
display=":$((150 + RANDOM % 40))"

usage() {
  sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --peer) peer=1 ;;
    --runs) runs="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --game) game="$2"; shift ;;
    --display) display="$2"; shift ;;
    *) usage ;;
  esac
  shift
done

missing=""
for tool in Xvfb xdotool cc; do command -v "$tool" > /dev/null || missing="$missing $tool"; done
peerbin=""
if [ "$peer" = 1 ]; then
  peerbin="$(command -v chromium-bsu || true)"
  [ -z "$peerbin" ] && [ -x /usr/games/chromium-bsu ] && peerbin=/usr/games/chromium-bsu
  [ -z "$peerbin" ] && missing="$missing chromium-bsu"
fi
if [ -n "$missing" ]; then
  echo "window_bench: missing:$missing (apt-get install xvfb xdotool gcc chromium-bsu openbox)" >&2
  exit 1
fi

if [ ! -x "$game" ]; then
  echo "window_bench: building the release game"
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$root/build/release" --target korvandrake korvan_data > /dev/null
fi
datadir="$(dirname "$game")/data"
[ -f "$datadir/KORVAND.DAT" ] || { echo "window_bench: no data set in $datadir" >&2; exit 1; }

work="$(mktemp -d /tmp/window_bench.XXXXXX)"
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The time of the first buffer swap, written once by a preloaded shim. SDL
# finds glXSwapBuffers through dlsym, so the shim answers that look-up too.
cat > "$work/swap_timer.c" << 'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapFn)(void*, unsigned long);
typedef void* (*DlsymFn)(void*, const char*);
static SwapFn real_swap;
static int swapped;
static FILE* swap_log;

static long long now_ns(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static DlsymFn real_dlsym(void) {
  static DlsymFn fn;
  if (fn == NULL) fn = (DlsymFn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
  if (fn == NULL) fn = (DlsymFn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
  return fn;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  if (!swapped) {
    swapped = 1;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("SWAP_TIMER_FILE");
    FILE* f = path != NULL ? fopen(path, "w") : NULL;
    if (f != NULL) {
      fprintf(f, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      fclose(f);
    }
  }
  if (real_swap == NULL) real_swap = (SwapFn)real_dlsym()(RTLD_NEXT, "glXSwapBuffers");
  if (real_swap == NULL) real_swap = (SwapFn)real_dlsym()(dlopen("libGL.so.1", RTLD_LAZY), "glXSwapBuffers");
  // Every swap's wall-clock start and its length, for the time the swap
  // takes in play (the software renderer finishes the frame, and any copy
  // queued before the swap, inside it).
  const long long start = now_ns(CLOCK_REALTIME), begun = now_ns(CLOCK_MONOTONIC);
  real_swap(display, drawable);
  const long long took = now_ns(CLOCK_MONOTONIC) - begun;
  if (swap_log == NULL && getenv("SWAP_LOG_FILE") != NULL) swap_log = fopen(getenv("SWAP_LOG_FILE"), "w");
  if (swap_log != NULL) {
    fprintf(swap_log, "%lld %lld\n", start, took);
    fflush(swap_log);
  }
}

typedef void* (*ProcFn)(const unsigned char*);
static ProcFn real_get_proc;
static ProcFn real_get_proc_arb;

static void* get_proc(const unsigned char* name) {
  if (strcmp((const char*)name, "glXSwapBuffers") == 0) return (void*)glXSwapBuffers;
  return real_get_proc != NULL ? real_get_proc(name) : NULL;
}

static void* get_proc_arb(const unsigned char* name) {
  if (strcmp((const char*)name, "glXSwapBuffers") == 0) return (void*)glXSwapBuffers;
  return real_get_proc_arb != NULL ? real_get_proc_arb(name) : NULL;
}

void* glXGetProcAddress(const unsigned char* name) {
  if (real_get_proc == NULL) real_get_proc = (ProcFn)real_dlsym()(RTLD_NEXT, "glXGetProcAddress");
  return get_proc(name);
}

void* glXGetProcAddressARB(const unsigned char* name) {
  if (real_get_proc_arb == NULL) real_get_proc_arb = (ProcFn)real_dlsym()(RTLD_NEXT, "glXGetProcAddressARB");
  return get_proc_arb(name);
}

void* dlsym(void* handle, const char* name) {
  void* found = real_dlsym()(handle, name);
  if (name == NULL || found == NULL) return found;
  if (strcmp(name, "glXSwapBuffers") == 0) return (void*)glXSwapBuffers;
  if (strcmp(name, "glXGetProcAddress") == 0) {
    real_get_proc = (ProcFn)found;
    return (void*)get_proc;
  }
  if (strcmp(name, "glXGetProcAddressARB") == 0) {
    real_get_proc_arb = (ProcFn)found;
    return (void*)get_proc_arb;
  }
  return found;
}
EOF
cc -O2 -shared -fPIC -o "$work/swap_timer.so" "$work/swap_timer.c" -ldl

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox > /dev/null; then
  openbox > "$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 0.5
fi

hz="$(getconf CLK_TCK)"
now_ns() { date +%s%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2> /dev/null || echo 0; }
tap() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; }

# Moves left and right across the playfield for the given seconds; the game
# also holds its main button now and then (charging, then a salvo).
weave() {
  local who="$1" until_ns=$(($(now_ns) + $2 * 1000000000)) i=0
  while [ "$(now_ns)" -lt "$until_ns" ] && kill -0 "$app_pid" 2> /dev/null; do
    local key=Left
    [ $((i % 2)) = 1 ] && key=Right
    xdotool keydown "$key"
    [ "$who" = game ] && [ $((i % 3)) = 2 ] && xdotool keydown c
    sleep 0.9
    xdotool keyup "$key"
    [ "$who" = game ] && xdotool keyup c
    i=$((i + 1))
  done
}

# One run: prints "cores fps rss_mib first_frame_ms".
run_one() {
  local who="$1" dir="$work/$1.$2"
  mkdir -p "$dir/hud" "$dir/runtime"
  chmod 700 "$dir/runtime"
  local -a cmd
  if [ "$who" = game ]; then
    cp -r "$datadir" "$dir/data"
    # Windowed at 640x480, 60 frames a second, everything else as shipped.
    perl -e 'print pack("l<16", 0, 1, 1, 1, 60, 1, 1, 0, 0, 0, -2, -2, -2, -2, -2, -2)' > "$dir/data/setting.dat"
    cd "$dir/data"
    cmd=("$game")
  else
    mkdir -p "$dir/home"
    cd "$dir"
    cmd=(env HOME="$dir/home" "$peerbin" -w -v 1 -na)
  fi
  local start_ns
  start_ns="$(now_ns)"
  XDG_RUNTIME_DIR="$dir/runtime" SDL_AUDIODRIVER=dummy \
    GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_VISIBLE=false GALLIUM_HUD_DUMP_DIR="$dir/hud" \
    SWAP_TIMER_FILE="$dir/first_swap" SWAP_LOG_FILE="$dir/swaps" LD_PRELOAD="$work/swap_timer.so" \
    "${cmd[@]}" > "$dir/out.log" 2>&1 &
  app_pid=$!
  cd "$work"

  # The title (the game's logo takes about seven seconds), then a game.
  local play_ns
  if [ "$who" = game ]; then
    sleep 9
    tap c
    sleep 0.6
    tap c
  else
    sleep 3
    tap Return
    xdotool keydown space
  fi
  play_ns="$(now_ns)"
  # The fighter flies in: the play phase is measured from five seconds on.
  weave "$who" 5
  local cpu0 t0 cpu1 t1 rss
  cpu0="$(cpu_ticks "$app_pid")"
  t0="$(now_ns)"
  local left=$(((start_ns + seconds * 1000000000 - t0) / 1000000000))
  [ "$left" -lt 5 ] && left=5
  weave "$who" "$left"
  cpu1="$(cpu_ticks "$app_pid")"
  t1="$(now_ns)"
  rss="$(awk '/VmHWM/ {print $2}' "/proc/$app_pid/status" 2> /dev/null || echo 0)"
  [ "$who" != game ] && xdotool keyup space
  kill "$app_pid" 2> /dev/null || true
  wait "$app_pid" 2> /dev/null || true
  app_pid=""

  local first_ms=-1
  [ -s "$dir/first_swap" ] && first_ms=$((($(cat "$dir/first_swap") - start_ns) / 1000000))
  # One line a second from the first frame on: skip the seconds before the
  # measured phase and the last, partial one.
  local hud="$dir/hud/fps" fps=0
  if [ -s "$hud" ]; then
    local skip=$(((t0 - start_ns) / 1000000000 - (first_ms > 0 ? first_ms : 0) / 1000 + 1))
    fps="$(tail -n +"$((skip + 1))" "$hud" | head -n -1 | sort -g | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print 0}')"
  fi
  # The median length of a swap in the play phase.
  local swap_ms=0
  if [ -s "$dir/swaps" ]; then
    swap_ms="$(awk -v t0="$t0" -v t1="$t1" '$1 >= t0 && $1 < t1 {print $2 / 1e6}' "$dir/swaps" | sort -g |
      awk '{v[NR] = $1} END {if (NR) printf "%.2f", v[int((NR + 1) / 2)]; else print 0}')"
  fi
  awk -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v fps="$fps" -v rss="$rss" -v ff="$first_ms" \
    -v sw="$swap_ms" 'BEGIN {printf "%.2f %.1f %.0f %d %s\n", (c1 - c0) / hz / ((t1 - t0) / 1e9), fps, rss / 1024, ff, sw}'
}

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "window_bench: $runs run(s) of ${seconds} s on $display, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-14s %6s %12s %14s %16s %10s\n' "run" "fps" "CPU (cores)" "max RSS (MiB)" "first frame (ms)" "swap (ms)"
: > "$work/game.txt"
: > "$work/peer.txt"
for i in $(seq "$runs"); do
  for who in game peer; do
    [ "$who" = peer ] && [ "$peer" = 0 ] && continue
    line="$(run_one "$who" "$i")"
    echo "$line" >> "$work/$who.txt"
    read -r cores fps rss first swap <<< "$line"
    name=Korvandrake
    [ "$who" = peer ] && name=chromium-bsu
    printf '%-14s %6s %12s %14s %16s %10s\n' "$name $i" "$fps" "$cores" "$rss" "$first" "$swap"
  done
done

column_median() { awk -v c="$2" '{print $c}' "$work/$1.txt" | median; }
echo
printf '%-14s %6s %12s %14s %16s %10s\n' "median" "fps" "CPU (cores)" "max RSS (MiB)" "first frame (ms)" "swap (ms)"
for who in game peer; do
  [ "$who" = peer ] && [ "$peer" = 0 ] && continue
  name=Korvandrake
  [ "$who" = peer ] && name=chromium-bsu
  printf '%-14s %6s %12s %14s %16s %10s\n' "$name" "$(column_median "$who" 2)" "$(column_median "$who" 1)" \
    "$(column_median "$who" 3)" "$(column_median "$who" 4)" "$(column_median "$who" 5)"
done

g_fps="$(column_median game 2)"
g_cpu="$(column_median game 1)"
g_rss="$(column_median game 3)"
g_first="$(column_median game 4)"
echo
verdict() { if [ "$1" = 1 ]; then echo ok; else echo MISSED; fi; }
echo "play at 58 frames/s or more:        $g_fps fps  $(verdict "$(awk -v f="$g_fps" 'BEGIN {print (f >= 58)}')")"
echo "first frame within 300 ms of exec:  $g_first ms  $(verdict "$(awk -v f="$g_first" 'BEGIN {print (f >= 0 && f <= 300)}')")"
if [ "$peer" = 1 ]; then
  p_cpu="$(column_median peer 1)"
  p_rss="$(column_median peer 3)"
  echo "CPU at most half of chromium-bsu's: $(awk -v g="$g_cpu" -v p="$p_cpu" 'BEGIN {printf "%.2f of its CPU", (p > 0 ? g / p : 0)}')  $(verdict "$(awk -v g="$g_cpu" -v p="$p_cpu" 'BEGIN {print (p > 0 && g <= p / 2)}')")"
  echo "max RSS at most chromium-bsu's:     $(awk -v g="$g_rss" -v p="$p_rss" 'BEGIN {printf "%.2f of its RSS", (p > 0 ? g / p : 0)}')  $(verdict "$(awk -v g="$g_rss" -v p="$p_rss" 'BEGIN {print (p > 0 && g <= p)}')")"
fi
