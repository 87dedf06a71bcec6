#!/usr/bin/env bash
# The layering check refuses each kind of wrong include it knows: in a copy of app/ and core/,
# one bad include at a time, it must exit 1 and name that include's line. The copy as it is
# must pass, so a case cannot pass on a fault that was there before.
# Usage: scripts/check_layers_test.sh [--qt-widgets-dir DIR] [ROOT]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
pass=()
while (($#)); do
  case "$1" in
    --qt-widgets-dir) pass+=("$1" "$2"); shift 2 ;;
    *) root="$1"; shift ;;
  esac
done

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
cp -r "$root/app" "$root/core" "$tree/"
check() { bash "$here/check_layers.sh" "${pass[@]}" "$tree"; }

if ! out="$(check 2>&1)"; then
  printf 'the copy fails before any bad include:\n%s\n' "$out"
  exit 1
fi

# file with the bad include | its include line | a header it names, made for the case (or "-")
cases=(
  'app/rules/zz_upward.cpp|#include "widgets/zz_button.h"|app/widgets/zz_button.h'
  'app/look/zz_upward.h|#include "views/zz_card.h"|app/views/zz_card.h'
  'app/views/zz_sideways.h|#include "dialogs/zz_sheet.h"|app/dialogs/zz_sheet.h'
  'app/widgets/update/zz_upward.h|#include "views/sign_in/zz_page.h"|app/views/sign_in/zz_page.h'
  'app/platform/zz_upward.cpp|#include "seam/store.h"|-'
  'app/system/zz_upward.h|#include "platform/notifier.h"|-'
  'app/system/zz_upward.cpp|#include "seam/store.h"|-'
  'app/seam/zz_upward.h|#include "rules/timefmt.h"|-'
  'app/shell/zz_upward.cpp|#include "windows/zz_window.h"|app/windows/zz_window.h'
  'app/rules/zz_account.cpp|#include "cloud/zz_account.h"|app/cloud/zz_account.h'
  'app/shell/zz_account.h|#include "cloud/sign_in/sign_ins.h"|-'
  'app/windows/zz_upward.cpp|#include "program/app.h"|-'
  'app/cloud/sign_in/zz_upward.cpp|#include "cloud/sync/transport.h"|-'
  'app/cloud/zz_upward.h|#include "cloud/http/zz_call.h"|app/cloud/http/zz_call.h'
  'app/cloud/zz_room/zz_part.cpp|#include "cloud/config.h"|-'
  'app/imports/zz_widget.cpp|#include <QLabel>|-'
  'app/imports/zz_upward.cpp|#include "look/theme.h"|-'
  'app/updates/zz_sideways.cpp|#include "imports/feed_address.h"|-'
  'app/seam/zz_widget.cpp|#include <QWidget>|-'
  'app/rules/zz_widget.cpp|#include <QtWidgets/QDialog>|-'
  'app/rules/zz_core.cpp|#include "core/store/library.h"|-'
  'app/seam/zz_relative.cpp|#include "store.h"|-'
  'core/base/zz_upward.h|#include "core/store/zz_library.h"|core/store/zz_library.h'
  'core/rules/zz_upward.h|#include "core/binding/zz_door.h"|core/binding/zz_door.h'
  'core/sync/zz_peer.h|#include "core/backup/zz_archive.h"|core/backup/zz_archive.h'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include header <<<"$c"
  made=("$tree/$file")
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$include" >"$tree/$file"
  if [[ "$header" != - ]]; then
    mkdir -p "$(dirname "$tree/$header")"
    printf '#pragma once\n' >"$tree/$header"
    made+=("$tree/$header")
  fi
  if out="$(check 2>&1)"; then
    printf 'not refused: %s in %s\n' "$include" "$file"
    failed=1
  elif ! grep -qF "$file:1: $include" <<<"$out"; then
    printf 'refused without naming %s:1:\n%s\n' "$file" "$out"
    failed=1
  fi
  rm -f "${made[@]}"
done
((failed == 0)) && echo "check_layers_test: ${#cases[@]} wrong includes, each refused at its line"
exit "$failed"
