#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration (AddressSanitizer and UBSan) and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
# The build writes only into its build tree: anything of the checkout newer than this mark
# afterwards was written by the build (or by someone editing meanwhile).
mkdir -p build
mark=build/.source-mark
touch "$mark"
cmake --preset debug
cmake --build --preset debug --parallel "$(nproc)"
written=$(find . \( -path ./build -o -path ./.git -o -path ./.cache -o -path ./out \) -prune -o -newer "$mark" -print)
if [ -n "$written" ]; then
  echo "The build wrote into the source tree:" >&2
  printf '%s\n' "$written" >&2
  exit 1
fi
# Everything the package list brings is here now: a test that would skip for want of it fails.
export ORVANE_REQUIRE_ALL=1
# Each test runs on folders of its own; each run here under a fresh home besides, which must be
# left as it was, so a test that would reach the person's own folders fails.
untouched() { ./scripts/check_home_untouched.sh "$@"; }
untouched ctest --preset debug -LE parallel
# Once more in a zone far from UTC (+12:45, +13:45 in summer), so that a test which depends on the
# machine's zone without setting it cannot pass by luck.
# The window-size sweep sets its own zone: once is enough.
TZ=Pacific/Chatham untouched ctest --preset debug -LE 'parallel|sizes'
# The window and application suites many at once, so that a thread outliving its owner fails here.
untouched ctest --preset debug -L parallel
# Sheets over sheets and drop-down lists inside sheets, placed and stacked by a real window
# manager: Xvfb and openbox of the script's own.
untouched ./scripts/stacking_test.sh build/debug
# The calendar reader, the address normalisers and the update feed's reader take outside input:
# fuzz each for a bounded time.
./scripts/fuzz.sh "${ORVANE_FUZZ_SECONDS:-60}"
