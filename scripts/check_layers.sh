#!/usr/bin/env bash
# Refuses includes that point the wrong way between the application's layers, between the rooms
# of a layer that keeps a table of its rooms, and between the core's folders. Prints each as
# "file:line: include: why" and exits 1 when there is any.
# Usage: scripts/check_layers.sh [--qt-widgets-dir DIR] [ROOT]
#   ROOT: the repository (by default the one holding this script).
#   DIR:  the QtWidgets header folder (by default looked for under /usr/include).
set -uo pipefail

# ---- The tables ---------------------------------------------------------------------------

# Core headers the application may include: the binding (the core's only door) and the shared
# rules with their base types.
APP_CORE_PREFIXES=(core/binding/ core/rules/ core/base/)
# Core folders on the application's include path, whose headers it names without a folder.
APP_CORE_BARE_DIRS=(core/binding)

# What each app layer may include: every arrow points down. A layer is the first folder under
# app/; the feature folders inside it (views/calendar/) keep its rules, and those of a layer in
# ROOMED_LAYERS keep a table of their own besides (below). The base, bottom first:
# the system (identity, data folder, log, preferences, shortcut table); the platform's facilities, which log
# through it; the seam (the core's bridge, the Store, its records and the model of time they
# carry); the rules over the records; the shell's services over the library (backups, reminders,
# safety, the settings file, the single-instance lock). Over the base the account (cloud), and over it the
# calendar imports and the update feed side by side, then the widget layers top down: windows -> dialogs, views ->
# widgets -> look. The program, the application object that builds the windows and
# controllers, stands on everything.
declare -A APP_MAY_INCLUDE=(
  [system]="system"
  [platform]="system platform"
  [seam]="system platform seam"
  [rules]="system platform seam rules"
  [shell]="system platform seam rules shell"
  [cloud]="system platform seam rules shell cloud"
  [imports]="system platform seam rules shell cloud imports"
  [updates]="system platform seam rules shell cloud updates"
  [look]="system platform seam rules shell cloud look"
  [widgets]="system platform seam rules shell cloud updates look widgets"
  [views]="system platform seam rules shell cloud imports updates look widgets views"
  [dialogs]="system platform seam rules shell cloud imports updates look widgets dialogs"
  [windows]="system platform seam rules shell cloud imports updates look widgets views dialogs windows"
  [program]="system platform seam rules shell cloud imports updates look widgets views dialogs windows program"
  [tests]="*"
)
# Layers whose rooms have a table of their own, and for each room (the layer's root by the
# layer's name, a room as "layer/room") what it may include of its layer; an include between
# layers keeps the table above. The account's rooms, bottom first: the root (where the backend
# lives, the one error every call reports, the input limits); the HTTP line; the sign-in, the
# session and the profile over it; the sync over both; the controller and what the windows ask of
# it over everything.
ROOMED_LAYERS=(cloud)
declare -A ROOM_MAY_INCLUDE=(
  [cloud]="cloud"
  [cloud/http]="cloud cloud/http"
  [cloud/sign_in]="cloud cloud/http cloud/sign_in"
  [cloud/sync]="cloud cloud/http cloud/sign_in cloud/sync"
  [cloud/controller]="cloud cloud/http cloud/sign_in cloud/sync cloud/controller"
)
# App folders that include no Qt Widgets header: they work without any widget.
NO_QT_WIDGETS=(seam rules imports updates)

# The core's folders, bottom first: a folder includes its own headers and those of folders on
# lower lines. Folders on one line are peers and include neither other.
CORE_LEVELS=(
  "base"
  "rules"
  "ical"
  "safety"
  "store"
  "feeds"
  "sync backup"
  "commands"
  "binding"
)
# Core folders left out of the check: the tests and fuzz targets may include anything, and src
# is the flat core of before the split.
CORE_UNCHECKED=(tests fuzz src)

# ---- Arguments ----------------------------------------------------------------------------

qt_widgets_dir=""
root=""
while (($#)); do
  case "$1" in
    --qt-widgets-dir) qt_widgets_dir="${2:-}"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) root="$1"; shift ;;
  esac
done
[[ -n "$root" ]] || root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${root%/}"

if [[ -z "$qt_widgets_dir" ]]; then
  for d in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
    [[ -d "$d" ]] && { qt_widgets_dir="$d"; break; }
  done
fi
if [[ -z "$qt_widgets_dir" || ! -d "$qt_widgets_dir" ]]; then
  echo "check_layers: no QtWidgets header folder found; pass --qt-widgets-dir DIR" >&2
  exit 2
fi
declare -A QT_WIDGETS_HEADERS=()
for f in "$qt_widgets_dir"/*; do QT_WIDGETS_HEADERS["${f##*/}"]=1; done

declare -A CORE_RANK=()
for i in "${!CORE_LEVELS[@]}"; do
  for folder in ${CORE_LEVELS[$i]}; do CORE_RANK["$folder"]=$i; done
done

# ---- Helpers ------------------------------------------------------------------------------

faults=()
checked=0
declare -A named_once=()
fault() { faults+=("$1:$2: $3: $4"); }
in_list() {  # in_list WORD ITEM...
  local word="$1" item
  shift
  for item in "$@"; do [[ "$item" == "$word" ]] && return 0; done
  return 1
}
is_qt_widgets_header() {
  [[ "$1" == QtWidgets || "$1" == QtWidgets/* || -n "${QT_WIDGETS_HEADERS[$1]:-}" ]]
}
is_generated() {  # files moc, uic and rcc write into the build tree
  local base="${1##*/}"
  [[ "$base" == *.moc || "$base" == moc_* || "$base" == ui_* || "$base" == qrc_* ]]
}
# Sets `room` to the room of a path under app/ ("cloud/sync/engine.h"): the layer's name for a
# file at the layer's root, "layer/room" for one in a room.
room_of() {
  local rest="${1#*/}"
  if [[ "$rest" == */* ]]; then room="${1%%/*}/${rest%%/*}"; else room="${1%%/*}"; fi
}

# Every include line under a folder, as "file<TAB>line<TAB>form<TAB>name", file relative to root.
includes_under() {
  [[ -d "$root/$1" ]] || return 0
  (cd "$root" && find "$1" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.ipp' \) \
     -print0 | sort -z | xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' ) |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*$/\1\t\2\t\3\t\4/'
}

# ---- The application ----------------------------------------------------------------------

check_app_include() {  # file line form name
  local file="$1" line="$2" form="$3" name="$4" shown layer target d room
  if [[ "$form" == "<" ]]; then shown="#include <$name>"; else shown="#include \"$name\""; fi
  layer="${file#app/}"
  layer="${layer%%/*}"
  # A file outside the table's folders is named once, at its first include.
  if [[ "$file" != app/*/* ]]; then
    [[ -n "${named_once[$file]:-}" ]] || fault "$file" "$line" "$shown" "an app module lives in a layer folder, not in app/ itself"
    named_once["$file"]=1
    return
  fi
  if [[ -z "${APP_MAY_INCLUDE[$layer]:-}" ]]; then
    [[ -n "${named_once[$file]:-}" ]] || fault "$file" "$line" "$shown" "app/$layer is no layer of the table in scripts/check_layers.sh"
    named_once["$file"]=1
    return
  fi
  if in_list "$layer" "${ROOMED_LAYERS[@]}"; then
    room_of "${file#app/}"
    if [[ -z "${ROOM_MAY_INCLUDE[$room]:-}" ]]; then
      [[ -n "${named_once[$file]:-}" ]] || fault "$file" "$line" "$shown" "app/$room is no room of the table in scripts/check_layers.sh"
      named_once["$file"]=1
      return
    fi
  fi
  if [[ "$form" == "<" ]]; then
    if in_list "$layer" "${NO_QT_WIDGETS[@]}" && is_qt_widgets_header "$name"; then
      fault "$file" "$line" "$shown" "$layer includes no Qt Widgets header (it works without any widget)"
    fi
    return
  fi
  if [[ "$name" == core/* ]]; then
    local prefix
    for prefix in "${APP_CORE_PREFIXES[@]}"; do [[ "$name" == "$prefix"* ]] && return; done
    fault "$file" "$line" "$shown" "the app includes only these core headers: ${APP_CORE_PREFIXES[*]}"
    return
  fi
  if [[ "$name" == */* && -f "$root/app/$name" ]]; then
    target="${name%%/*}"
    [[ "${APP_MAY_INCLUDE[$layer]}" == "*" ]] && return
    if ! in_list "$target" ${APP_MAY_INCLUDE[$layer]}; then
      fault "$file" "$line" "$shown" "$layer may not include $target (it includes only ${APP_MAY_INCLUDE[$layer]})"
      return
    fi
    [[ "$target" == "$layer" ]] && in_list "$layer" "${ROOMED_LAYERS[@]}" && check_room_include "$file" "$line" "$shown" "$name"
    return
  fi
  for d in "${APP_CORE_BARE_DIRS[@]}"; do [[ -f "$root/$d/$name" ]] && return; done
  is_generated "$name" && return
  fault "$file" "$line" "$shown" "no such header from app/: app headers are named from app/ (\"seam/store.h\")"
}

# An include within a layer whose rooms have a table.
check_room_include() {  # file line shown name
  local file="$1" line="$2" shown="$3" name="$4" room from
  room_of "${file#app/}"
  from="$room"
  room_of "$name"
  in_list "$room" ${ROOM_MAY_INCLUDE[$from]} && return
  fault "$file" "$line" "$shown" "$from may not include $room (it includes only ${ROOM_MAY_INCLUDE[$from]})"
}

# ---- The core -----------------------------------------------------------------------------

# Sets `target` to the core folder a quoted include of a file in `folder` names, or to nothing
# for a header outside the ranked folders (the flat core/src, a system or generated header).
core_target() {  # folder file name
  local folder="$1" file="$2" name="$3" first f
  target=""
  if [[ "$name" == core/*/* ]]; then
    first="${name#core/}"
    first="${first%%/*}"
    [[ -n "${CORE_RANK[$first]:-}" ]] && target="$first"
    return
  fi
  [[ -f "$root/${file%/*}/$name" ]] && { target="$folder"; return; }
  first="${name%%/*}"
  if [[ "$name" == */* && -n "${CORE_RANK[$first]:-}" && -f "$root/core/$name" ]]; then
    target="$first"
    return
  fi
  for f in "${!CORE_RANK[@]}"; do
    [[ -f "$root/core/$f/$name" ]] && { target="$f"; return; }
  done
}

check_core_include() {  # file line form name
  local file="$1" line="$2" form="$3" name="$4" folder target shown
  [[ "$form" == '"' ]] || return 0
  folder="${file#core/}"
  folder="${folder%%/*}"
  [[ "$file" == core/*/* ]] || return 0
  in_list "$folder" "${CORE_UNCHECKED[@]}" && return 0
  shown="#include \"$name\""
  if [[ -z "${CORE_RANK[$folder]:-}" ]]; then
    [[ -n "${named_once[$file]:-}" ]] || fault "$file" "$line" "$shown" "core/$folder is in no level of the table in scripts/check_layers.sh"
    named_once["$file"]=1
    return
  fi
  core_target "$folder" "$file" "$name"
  [[ -z "$target" || "$target" == "$folder" ]] && return
  if ((CORE_RANK[$target] > CORE_RANK[$folder])); then
    fault "$file" "$line" "$shown" "core/$folder sits below core/$target and may not include it"
  elif ((CORE_RANK[$target] == CORE_RANK[$folder])); then
    fault "$file" "$line" "$shown" "core/$folder and core/$target are peers and include neither other"
  fi
}

# ---- Run ----------------------------------------------------------------------------------

while IFS=$'\t' read -r file line form name; do
  [[ -n "$file" ]] || continue
  ((checked++))
  check_app_include "$file" "$line" "$form" "$name"
done < <(includes_under app)

while IFS=$'\t' read -r file line form name; do
  [[ -n "$file" ]] || continue
  ((checked++))
  check_core_include "$file" "$line" "$form" "$name"
done < <(includes_under core)

if ((${#faults[@]})); then
  printf '%s\n' "${faults[@]}"
  echo "check_layers: ${#faults[@]} of $checked includes point the wrong way" >&2
  exit 1
fi
echo "check_layers: $checked includes, all pointing the allowed ways"
