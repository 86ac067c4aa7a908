#!/usr/bin/env bash
# The window playing the bundled walkthrough under Xvfb, one pinned core, for each program given:
# frames whose build + update + draw (the window's draw includes sending it to the display) go
# over 16.7 ms, counted apart for the frames that take a scripted shot or dump (those wait for
# every picture and write a file), and the frames shown.
#   bench/window_frames.sh [--core C] PROGRAM...   (default: build/desktop/cakeparty)
set -euo pipefail
core=3
progs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --core) core=$2; shift 2 ;;
    *) progs+=("$1"); shift ;;
  esac
done
[ ${#progs[@]} -gt 0 ] || progs=(build/desktop/cakeparty)
here=$(cd "$(dirname "$0")/.." && pwd)
script=$here/assets/walkthrough.script
. "$(dirname "$0")/xvfb.sh"
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"
# Frames (of 1/60 s) at which the script shoots or dumps.
awk '$2 == "shot" || $2 == "dump" { printf "%d\n", $1 * 60 + 0.5 }' "$script" > "$tmp/shots"
for p in "${progs[@]}"; do
  rm -rf "$tmp/run" && mkdir -p "$tmp/run"
  DISPLAY=$display SDL_AUDIODRIVER=dummy taskset -c "$core" "$p" --frame 768x1024 --script "$script" \
    --data "$tmp/run/data" --shots "$tmp/run" --frame-times "$tmp/run/ft.jsonl" >/dev/null 2>&1 || true
  awk -v p="$p" -v shots="$tmp/shots" '
    BEGIN { while ((getline f < shots) > 0) for (d = -1; d <= 2; ++d) near[f + d] = 1 }
    function num(k,   m) { return match($0, "\"" k "\":[-0-9.]+") ? substr($0, RSTART + length(k) + 3, RLENGTH - length(k) - 3) + 0 : 0 }
    { ++n; ms = num("build") + num("update") + num("draw"); f = int(num("t") * 60 + 0.5)
      if (ms > 1000 / 60) { if (f in near) ++shot; else ++over }
      if ($0 ~ /"shown":true/) ++shown }
    END { printf "%d frame lines, %d over 16.7 ms (and %d at a shot or dump), %d shown  %s\n", n, over, shot, shown, p }
  ' "$tmp/run/ft.jsonl"
done
