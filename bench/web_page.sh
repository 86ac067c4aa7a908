#!/usr/bin/env bash
# The page's figures in headless Chromium pinned to one core, beside the desktop's in the same
# run: page weight (as served and gzip'd), time from load to the first drawn frame, and the
# walkthrough drawn every frame, per scene (median / p95 / max ms), at 768 x 1024 CSS pixels and
# pixel ratios 1 and 2.
#   bench/web_page.sh [--core C]       (after web/build and the release build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
core=3
[ "${1:-}" = "--core" ] && core=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "page weight (bytes as served, gzip -9):"
for f in build-web/site/cakeparty.wasm build-web/site/cakeparty.js build-web/site/cakeparty.data build-web/site/index.html; do
  printf '  %-16s %9d %9d\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
printf '  %-16s %9d %9d\n' fonts "$(cat build-web/site/fonts/* | wc -c)" "$(cat build-web/site/fonts/* | gzip -9c | wc -c)"
echo "desktop, --draw-every-frame, 1x:"
taskset -c "$core" build/desktop/cakeparty --headless --seed 1 --script assets/walkthrough.script --draw-every-frame \
  --frame-times "$tmp/desktop.jsonl" --shots "$tmp/d" --data "$tmp/d/data" >/dev/null
build/desktop/frametimes "$tmp/desktop.jsonl"
for ratio in 1 2; do
  echo "page, every frame drawn, 768 x 1024 at pixel ratio $ratio:"
  # node and the browser it starts, every process of it, on the one core.
  NODE_PATH="$(pwd)/build-web/tools/node_modules" taskset -c "$core" node web/frame_times.js build-web/site "$ratio" "$tmp/page-$ratio"
  build/desktop/frametimes "$tmp/page-$ratio/frames.jsonl"
done
