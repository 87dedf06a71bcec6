#!/usr/bin/env bash
# Renders the application's painted states into build/screenshots/*.png: builds the screenshot
# driver (debug configuration) and runs it under Xvfb with the pinned font, DejaVu Sans.
# Usage: scripts/screenshots.sh [STATE...]   (all states by default; e.g. "panels", "menu")
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug --parallel 4 --target orvane_screenshots
out=build/screenshots
mkdir -p "$out"
# A real X server, so windows are real; Qt's own leaks at exit are no finding here.
xvfb-run -a -s "-screen 0 1920x1200x24" \
  env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  build/debug/app/tests/screenshots/orvane_screenshots "$out" "$@"
# The first window on a 1600 x 1000 screen, framed and placed by a window manager (twm, placing
# new windows without asking for a click).
if [ $# -eq 0 ] || [[ " $* " == *" window-first-size "* ]]; then
  rc=$(mktemp)
  trap 'rm -f "$rc"' EXIT
  # The X server's built-in font: twm stops without a font it can open.
  printf '%s\n' RandomPlacement 'UsePPosition "on"' NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
    'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$rc"
  xvfb-run -a -s "-screen 0 1600x1000x24" \
    env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 sh -c '
      twm -f "$1" & wm=$!
      sleep 1
      "$2" "$3" window-first-size
      status=$?
      kill "$wm"
      exit "$status"' sh "$rc" build/debug/app/tests/screenshots/orvane_screenshots "$out"
fi
