#!/usr/bin/env bash
# Runs a command under a fresh, empty home (HOME, with no XDG folder variables, so each of them
# falls back inside it) and fails when the command left that home otherwise: the tests give
# every test folders of its own, so anything made here came from one that went round them.
# Usage: scripts/check_home_untouched.sh COMMAND [ARG...]
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/orvane-fresh-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
# Made and removed again still changes the folder's time.
before=$(stat -c %y "$home")
status=0
env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR -u ORVANE_TEST_HOME \
  HOME="$home" "$@" || status=$?
left=$(cd "$home" && find . -mindepth 1 | sort)
if [ -n "$left" ]; then
  echo "The tests wrote into the home they ran under ($home):" >&2
  printf '%s\n' "$left" | head -n 50 >&2
  exit 1
fi
if [ "$(stat -c %y "$home")" != "$before" ]; then
  echo "The tests made something in the home they ran under ($home) and removed it again" >&2
  exit 1
fi
exit "$status"
