#!/usr/bin/env bash
# The message check refuses a planted call of each of Qt's message statics and names its line,
# and lets the icon names and a box of its own pass. The copy as it is must pass first.
# Usage: scripts/check_message_calls_test.sh [ROOT]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="${1:-$(dirname "$here")}"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
cp -r "$root/app" "$root/core" "$tree/"
check() { bash "$here/check_message_calls.sh" "$tree"; }

if ! out="$(check 2>&1)"; then
  printf 'the copy fails before any planted call:\n%s\n' "$out"
  exit 1
fi

failed=0
planted="app/views/zz_planted.cpp"
for fn in information warning critical question about aboutQt; do
  line="  QMessageBox::$fn(this, \"Title\", \"Text\");"
  printf '%s\n' "$line" >"$tree/$planted"
  if out="$(check 2>&1)"; then
    printf 'not refused: %s\n' "$line"
    failed=1
  elif ! grep -qF "$planted:1:$line" <<<"$out"; then
    printf 'refused without naming %s:1:\n%s\n' "$planted" "$out"
    failed=1
  fi
done

printf '%s\n' '  QMessageBox box(QMessageBox::Warning, "t", "x");' '  box.setIcon(QMessageBox::Information);' \
  >"$tree/$planted"
if ! out="$(check 2>&1)"; then
  printf 'refused what it should let pass:\n%s\n' "$out"
  failed=1
fi
exit "$failed"
