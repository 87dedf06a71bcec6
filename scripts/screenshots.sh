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
driver=build/debug/app/tests/screenshots/orvane_screenshots
# The states shot as the whole screen need a window manager; the others are shot without one.
screen_states=$(QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$driver" --screen-states)
plain=() framed=()
for state in "$@"; do
  if printf '%s\n' $screen_states | grep -qx "$state"; then framed+=("$state"); else plain+=("$state"); fi
done
[ $# -eq 0 ] && framed=($screen_states)
# A real X server, so windows are real; Qt's own leaks at exit are no finding here.
if [ $# -eq 0 ] || [ ${#plain[@]} -gt 0 ]; then
  xvfb-run -a -s "-screen 0 1920x1200x24" \
    env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 "$driver" "$out" ${plain[@]+"${plain[@]}"}
fi
[ ${#framed[@]} -eq 0 ] && exit 0
# The whole-screen states (the first window, every sheet's drop-down list) on a 1600 x 1000
# screen, framed and placed by a window manager (twm, placing new windows without asking for a
# click); each in a process of its own, so each is the first of its run.
rc=$(mktemp)
trap 'rm -f "$rc"' EXIT
# The X server's built-in font: twm stops without a font it can open.
printf '%s\n' RandomPlacement 'UsePPosition "on"' NoGrabServer 'TitleFont "fixed"' 'ResizeFont "fixed"' \
  'MenuFont "fixed"' 'IconFont "fixed"' 'IconManagerFont "fixed"' >"$rc"
xvfb-run -a -s "-screen 0 1600x1000x24" \
  env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 sh -c '
    rc=$1; driver=$2; out=$3; shift 3
    twm -f "$rc" & wm=$!
    sleep 1
    status=0
    for state in "$@"; do "$driver" "$out" "$state" || status=1; done
    kill "$wm"
    exit "$status"' sh "$rc" "$driver" "$out" "${framed[@]}"
