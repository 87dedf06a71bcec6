#!/usr/bin/env bash
# Runs the sheet stacking test under a real window manager, as people run the program: an X
# server of its own (Xvfb, on a display it finds free) with openbox, a home and runtime folder of
# its own, then the test, which reads what the screen shows from the X server. The test program
# must be built (scripts/test.sh builds it).
# Usage: scripts/stacking_test.sh [BUILD_DIR]   (build/debug by default)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/debug}/app/tests/stacking/sheet_stacking_tests
[ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
work=$(mktemp -d)
xvfb='' wm=''
stop() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
# Xvfb writes the display it found free once it listens.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
deadline=$((SECONDS + 60))
until [ -s "$work/display" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
mkdir -m 700 "$work/home" "$work/runtime"
export DISPLAY=":$(cat "$work/display")" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime"
# openbox with its stock settings (none in this home); the test waits until it has the screen.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# Qt's own leaks at exit are no finding here.
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$program" || status=$?
# Where a list window opens, under the same window manager: the application tests' suite that
# runs only where ORVANE_WINDOW_MANAGER says one is there.
ORVANE_WINDOW_MANAGER=openbox QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  "$(dirname "$program")/../app_tests" --gtest_filter='ListWindowUnderAWindowManager.*' || status=$?
if [ $status -ne 0 ]; then
  echo "The stacking test failed; openbox said:" >&2
  cat "$work/openbox.log" >&2
fi
exit $status
