// Every keyboard shortcut of the application, grouped and worded for people: the Keyboard
// Shortcuts sheet shows it, and the menu bar carries the same keys. Keys are Qt's portable text
// ("Ctrl+N"); people see Qt's native text ("⇧⌘E" on a Mac).
#pragma once

#include <QString>

#include <array>
#include <set>
#include <vector>

namespace shortcuts {

struct Shortcut {
  QString keys;     // portable text
  QString action;   // sentence case, shown beside the keys
  QString label{};  // shown instead of the keys; SHEET_LABEL asks for the sheet's own key text

  bool operator==(const Shortcut&) const = default;
};

struct Group {
  QString title;
  std::vector<Shortcut> shortcuts;

  bool operator==(const Group&) const = default;
};

inline constexpr const char* SHEET_LABEL = "sheet";
// The sequences of the one press that opens the sheet ("?" is typed with Shift). The menu item
// shows the first, as the table, the sheet and Settings name it, and holds the second too: the
// key maps of X11, Windows and macOS read the press as the base key with both modifiers
// (the third) or as "?" with Ctrl alone (the second), never as the first. The third is taken but
// held by no item: an item holding two sequences that one press matches runs neither.
inline constexpr std::array<const char*, 3> SHEET_KEYS = {"Ctrl+Shift+?", "Ctrl+?", "Ctrl+Shift+/"};

// The six fixed groups, built once. Keys that widgets handle themselves (Return and Esc in the
// composer, Left and Right in the calendar) are listed too; Search is not (see groups()).
const std::vector<Group>& table();

// `keys` as this platform writes them.
QString native(const QString& keys);
// The keys that open the sheet as people see them: the Shift shown, with the "?" a person looks
// for in place of the "/" it is typed on.
QString sheet_keys_text();
// The key text a person sees for one record.
QString display(const Shortcut& shortcut);
// A new list: Search with this computer's search keys, read now, then the fixed groups.
std::vector<Group> groups();
// The portable text of every record's keys in groups(): what the menu bar's primary shortcuts
// must all be members of.
std::set<QString> listed_sequences();

}  // namespace shortcuts
