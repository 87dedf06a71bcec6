#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are missing: as root directly, else
# through sudo (which asks for a password only when a terminal is there to answer it). Where
# neither can be done it prints the exact command to run as root and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s*$//' | grep -v '^$')
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing missing packages: ${missing[*]}"
apt="apt-get update -qq && apt-get install -y -qq --no-install-recommends ${missing[*]}"
install=(env DEBIAN_FRONTEND=noninteractive sh -c "$apt")
if [ "$(id -u)" -eq 0 ]; then
  "${install[@]}"
elif command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
  sudo "${install[@]}"
else
  as_root="env DEBIAN_FRONTEND=noninteractive sh -c '$apt'"
  if command -v sudo >/dev/null 2>&1; then
    echo "sudo needs a password and no terminal is there to ask. Run this, then the command again:" >&2
    as_root="sudo $as_root"
  else
    echo "Installing needs root. Run this as root, then the command again:" >&2
  fi
  echo "  $as_root" >&2
  exit 1
fi
