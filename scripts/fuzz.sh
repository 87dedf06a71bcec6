#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 (libFuzzer and AddressSanitizer) and runs each for a
# bounded time over its seed corpus. Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DORVANE_FUZZ=ON -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_APP=OFF
cmake --build "$build" --target fuzz_ical fuzz_address fuzz_feed_address fuzz_update_feed --parallel "$(nproc)"
# llvm-14 names its symbolizer with the version only; without one, traces are bare addresses.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && ! command -v llvm-symbolizer >/dev/null 2>&1; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
for target in fuzz_ical fuzz_address fuzz_feed_address fuzz_update_feed; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  cp -n core/fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    "$build/core/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$build/$target-" "$work"
done
