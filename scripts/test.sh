#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration (AddressSanitizer and UBSan) and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset debug
cmake --build --preset debug --parallel "$(nproc)"
# Everything the package list brings is here now: a test that would skip for want of it fails.
export ORVANE_REQUIRE_ALL=1
ctest --preset debug
# Once more in a zone far from UTC (+12:45, +13:45 in summer), so that a test which depends on the
# machine's zone without setting it cannot pass by luck.
TZ=Pacific/Chatham ctest --preset debug
# The calendar reader, the address normalisers and the update feed's reader take outside input:
# fuzz each for a bounded time.
./scripts/fuzz.sh "${ORVANE_FUZZ_SECONDS:-60}"
