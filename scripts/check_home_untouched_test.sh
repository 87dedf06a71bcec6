#!/usr/bin/env bash
# The home check passes a command that leaves the home alone, and fails one that writes into it
# (naming what it left), one that makes something there and removes it, and one that fails.
set -uo pipefail
check="$(dirname "${BASH_SOURCE[0]}")/check_home_untouched.sh"
fail() { echo "$1" >&2; exit 1; }
bash "$check" true || fail "a command that leaves the home alone failed"
if out=$(bash "$check" sh -c 'mkdir -p "$HOME/.cache/orvane-glyphs"' 2>&1); then
  fail "a write into the home passed"
fi
grep -q '^\./\.cache/orvane-glyphs$' <<<"$out" || fail "the write is not named: $out"
bash "$check" sh -c ': >"$HOME/x" && rm "$HOME/x"' 2>/dev/null && fail "a file made and removed passed"
bash "$check" false && fail "a failing command passed"
exit 0
