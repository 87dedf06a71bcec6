#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration (AddressSanitizer and UBSan) and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset debug
cmake --build --preset debug --parallel "$(nproc)"
ctest --preset debug
# The calendar reader and the address normaliser take outside input: fuzz each for a bounded time.
./scripts/fuzz.sh "${ORVANE_FUZZ_SECONDS:-60}"
