#!/usr/bin/env bash
# Installs what is missing, builds the release configuration's program and starts Orvane on
# this user's own data folder ($XDG_DATA_HOME/Orvane, else ~/.local/share/Orvane).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset release
cmake --build --preset release --target Orvane --parallel "${ORVANE_JOBS:-$(nproc)}"
# Without any desktop the window has nowhere to go: Qt's offscreen platform keeps it running.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
# The core library is built beside the program's folder, under core/binding.
export ORVANE_CORE_LIBRARY="${ORVANE_CORE_LIBRARY:-$PWD/build/release/core/binding/liborvane_core.so}"
exec build/release/app/Orvane "$@"
