#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration's program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset debug
cmake --build --preset debug --target Orvane --parallel "$(nproc)"
# The program has no window yet, so without a desktop it runs on Qt's offscreen platform.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
exec build/debug/app/Orvane "$@"
