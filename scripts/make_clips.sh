#!/usr/bin/env bash
# Makes the preview clips of app/resources (test tooling, run by hand when a clip's subject
# changes): the screenshot driver renders each clip's frames at 960 x 600 under Xvfb with the
# pinned font, and img2webp (Debian's webp) packs them into a WebP that loops without end.
# Usage: scripts/make_clips.sh [CLIP...]   (cards dock board tahoe header by default)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug --parallel "${ORVANE_JOBS:-3}" --target orvane_screenshots
clips=("$@")
[ ${#clips[@]} -gt 0 ] || clips=(cards dock board tahoe header)
# How many states each clip shows, and how long each rests (ms); a halfway frame lasts 160 ms.
declare -A count=([cards]=2 [dock]=5 [board]=3 [tahoe]=2 [header]=4)
declare -A rest=([cards]=1800 [dock]=700 [board]=1500 [tahoe]=1800 [header]=1400)
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
for clip in "${clips[@]}"; do
  n=${count[$clip]:?"no such clip: $clip"}
  names=()
  for ((i = 0; i < n; i++)); do names+=("clip-$clip-$i" "clip-$clip-$i-half"); done
  xvfb-run -a -s "-screen 0 1920x1200x24" \
    env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
    build/debug/app/tests/screenshots/orvane_screenshots "$frames" "${names[@]}" >/dev/null
  args=(-loop 0 -lossy -q "${ORVANE_CLIP_QUALITY:-70}" -m 6)
  for ((i = 0; i < n; i++)); do
    hold=${rest[$clip]}
    # The dock's rings rest longest once full.
    [ "$clip" = dock ] && [ $i -eq $((n - 1)) ] && hold=1800
    args+=(-d "$hold" "$frames/clip-$clip-$i.png" -d 160 "$frames/clip-$clip-$i-half.png")
  done
  img2webp "${args[@]}" -o "app/resources/preview-$clip.webp" >/dev/null
  echo "app/resources/preview-$clip.webp: $(stat -c %s "app/resources/preview-$clip.webp") bytes"
done
