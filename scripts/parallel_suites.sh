#!/usr/bin/env bash
# Runs the window and application suites of the application's tests many copies at once, a few
# rounds in a row, on a machine the copies load themselves: a thread that outlives its window,
# controller or application object then fails here (a leak or a use after free as the process
# ends) instead of at a user's quit. CTest runs it alone, after the backend's server is up.
# Usage: scripts/parallel_suites.sh APP_TESTS   (ORVANE_PARALLEL_COPIES, ORVANE_PARALLEL_ROUNDS)
set -euo pipefail
program=$(realpath "$1")
# Two dozen, or as many as the memory holds: each sanitized copy keeps some 900 MB.
available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
fit=$((available_mb / 900))
copies=${ORVANE_PARALLEL_COPIES:-$((fit < 24 ? (fit > 4 ? fit : 4) : 24))}
rounds=${ORVANE_PARALLEL_ROUNDS:-3}
# Suites whose windows, controllers and application object start threads of their own, in two
# groups that alternate between copies: the account suites start the test backend, which must
# come before anything reads the cloud settings, and a window's launch check may read them first.
window_suites=(RealCalendar RealPartsThreads AppRuntimeTest AppWindowsTest)
account_suites=(ControllerBackend ControllerSyncBackend)
window_filter=$(printf '%s.*:' "${window_suites[@]}")
account_filter=$(printf '%s.*:' "${account_suites[@]}")
# Two dozen sanitized processes at once: each keeps a smaller store of freed memory than the
# sanitizer's default quarter gigabyte, which is there to catch uses long after a free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:quarantine_size_mb=32"
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT

for round in $(seq 1 "$rounds"); do
  pids=()
  for copy in $(seq 1 "$copies"); do
    dir="$work/$round-$copy"
    mkdir -m 700 "$dir"
    filter=$window_filter
    if [ $((copy % 2)) -eq 0 ]; then filter=$account_filter; fi
    # Each copy makes folders of its own (testing/own_folders.h): the single-instance socket
    # lives in its runtime folder.
    (cd "$dir" && env -u ORVANE_TEST_HOME QT_QPA_PLATFORM=offscreen \
      "$program" --gtest_filter="${filter%:}" >"$dir/output" 2>&1) &
    pids+=("$!")
  done
  failed=0
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      failed=$((failed + 1))
      echo "round $round, copy $((i + 1)) of $copies failed:"
      # The first failures as they came, then how the process ended (a sanitizer's report).
      output="$work/$round-$((i + 1))/output"
      grep -B1 -A8 -E 'Failure$|ERROR: [A-Za-z]+Sanitizer' "$output" | head -n 60 || true
      tail -n 20 "$output"
    fi
  done
  if [ "$failed" -gt 0 ]; then
    echo "$failed of $copies copies failed in round $round"
    exit 1
  fi
  echo "round $round: $copies copies at once passed"
done
