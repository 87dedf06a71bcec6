#!/usr/bin/env bash
# Every standard message opens as a sheet: Qt's static message functions may be called only
# inside the sheet messages module; everything else goes through sheet::information, warning,
# critical, question and about.
# Usage: scripts/check_message_calls.sh [ROOT]   exits 1 and names each offending line.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

hits="$(grep -rnE --include='*.cpp' --include='*.h' 'QMessageBox::(information|warning|critical|question|about|aboutQt)\b' app core |
  grep -vE '^app/widgets/sheet_messages\.(h|cpp):' || true)"
if [[ -n "$hits" ]]; then
  printf '%s\n' "$hits"
  echo "call sheet::information, warning, critical, question or about (widgets/sheet_messages.h) instead" >&2
  exit 1
fi
