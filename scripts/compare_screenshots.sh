#!/usr/bin/env bash
# Compares two folders of screenshots (those scripts/screenshots.sh renders): prints every state
# whose pictures differ in more than a few pixels, with a difference image (the newer picture
# greyed, each differing pixel magenta) in DIFF_DIR, and the states found on one side only.
# Usage: scripts/compare_screenshots.sh BEFORE [AFTER [DIFF_DIR]]
#   AFTER defaults to build/screenshots, DIFF_DIR to build/screenshots-diff.
#   SHOT_TOLERANCE: channel levels a pixel may move and still count the same (default 4: a
#     translucent layer copied from a kept picture composes up to a few levels apart from the
#     same layers painted one by one; 0 compares exactly);
#   SHOT_PIXELS: differing pixels a state may have and still count the same (default 4).
# Exits 1 when anything differs.
set -euo pipefail
if [ $# -lt 1 ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
before="$(realpath "$1")"
after="$(realpath "${2:-$root/build/screenshots}")"
diff_dir="$(realpath -m "${3:-$root/build/screenshots-diff}")"
cd "$root"
cmake --preset debug >/dev/null
cmake --build --preset debug --parallel 4 --target orvane_shot_compare >/dev/null
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen build/debug/app/tests/screenshots/orvane_shot_compare \
  "$before" "$after" "$diff_dir" "${SHOT_TOLERANCE:-4}" "${SHOT_PIXELS:-4}"
