#!/usr/bin/env bash
# The window's CPU use at rest, under Xvfb: utime + stime of the whole process (all threads),
# pinned to one core, over a fixed span after a warm-up, for each program given side by side.
#   bench/window_cpu.sh [--seconds N] [--core C] [--size WxH] PROGRAM...
# (default: build/desktop/cakeparty). Prints one line per scene and program: percent of one core.
set -euo pipefail
span=30 core=3 size=576x768 warm=6
progs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) span=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    *) progs+=("$1"); shift ;;
  esac
done
[ ${#progs[@]} -gt 0 ] || progs=(build/desktop/cakeparty)
. "$(dirname "$0")/xvfb.sh"
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"
end=$((warm + span + 30))
# scene name | --start screen | script
cases=(
  "paused (main screen)|MainScreen|3 pause
$end quit"
  "start screen|NewScreen|$end quit"
  "main screen at rest|MainScreen|$end quit"
  "candles (a still picture)|phase_7|$end quit"
)
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
for c in "${cases[@]}"; do
  name=${c%%|*}; rest=${c#*|}; start=${rest%%|*}; script=${rest#*|}
  printf '%s\n' "$script" > "$tmp/s.script"
  for p in "${progs[@]}"; do
    rm -rf "$tmp/data"
    DISPLAY=$display SDL_AUDIODRIVER=dummy taskset -c "$core" "$p" --start "$start" --frame "$size" \
      --script "$tmp/s.script" --data "$tmp/data" --shots "$tmp" >/dev/null 2>&1 &
    pid=$!
    sleep "$warm"
    a=$(cpu "$pid")
    sleep "$span"
    b=$(cpu "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v p="$p" -v d=$((b - a)) -v t="$ticks" -v s="$span" \
      'BEGIN { printf "%-22s %6.1f %%  %s\n", n, 100 * d / t / s, p }'
  done
done
