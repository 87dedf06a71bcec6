#!/usr/bin/env bash
# Every standard message opens as a sheet: Qt's four static message functions may be called
# only inside the sheet messages module; everything else goes through sheet::information,
# warning, critical and question. QMessageBox::about stays Qt's.
# Usage: scripts/check_message_calls.sh [ROOT]   exits 1 and names each offending line.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

hits="$(grep -rnE --include='*.cpp' --include='*.h' 'QMessageBox::(information|warning|critical|question)\b' app core |
  grep -vE '^app/widgets/sheet_messages\.(h|cpp):' || true)"
if [[ -n "$hits" ]]; then
  printf '%s\n' "$hits"
  echo "call sheet::information, warning, critical or question (widgets/sheet_messages.h) instead" >&2
  exit 1
fi
