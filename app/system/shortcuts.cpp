/*
 * A fixed table of shortcuts is built once and shared by reference, and groups() puts a freshly
 * read Search entry in front of a copy of it. Key texts are parsed by one helper and written back
 * either in native form for display or in portable form for comparison.
 */
#include "system/shortcuts.h"

#include <QKeySequence>

#include "system/prefs.h"

namespace shortcuts {

namespace {

QKeySequence sequence(const QString& keys) { return QKeySequence::fromString(keys, QKeySequence::PortableText); }

}  // namespace

const std::vector<Group>& table() {
  static const std::vector<Group> groups = {
      {"Tasks",
       {{"Ctrl+N", "New task"}, {"Return", "Add the task you're typing"}, {"Esc", "Close the new task form", "Esc"}}},
      {"View", {{"Ctrl+1", "All tasks"}, {"Ctrl+2", "Calendar"}, {"Ctrl+I", "Insights"}}},
      {"Calendar",
       {{"Ctrl+W", "Week view"},
        {"Ctrl+M", "Month view"},
        {"Left", "Previous week or month", QStringLiteral(u"\u2190")},
        {"Right", "Next week or month", QStringLiteral(u"\u2192")}}},
      {"Orvane",
       {{"Ctrl+,", "Settings"}, {SHEET_KEYS[0], "Keyboard shortcuts", SHEET_LABEL}, {"Ctrl+Q", "Quit Orvane"}}},
      {"Edit", {{"Ctrl+Z", "Undo"}, {"Ctrl+Shift+Z", "Redo"}}},
      {"Lists", {{"Ctrl+L", "New list"}, {"Ctrl+O", "Open the current list in its own window"}}},
  };
  return groups;
}

QString native(const QString& keys) { return sequence(keys).toString(QKeySequence::NativeText); }

QString sheet_keys_text() { return native(SHEET_KEYS[0]); }

QString display(const Shortcut& shortcut) {
  // Tested before the general label case, since SHEET_LABEL is a marker and would otherwise be
  // shown as the word "sheet".
  if (shortcut.label == QLatin1String(SHEET_LABEL)) return sheet_keys_text();
  if (!shortcut.label.isEmpty()) return shortcut.label;
  if (shortcut.keys == QLatin1String("Return")) {
    // A Mac writes Ctrl as the command glyph; that is how a Mac is told apart here.
    return native("Ctrl+N").startsWith(QChar(0x2318)) ? QStringLiteral(u"\u21A9") : QStringLiteral("Enter");
  }
  return native(shortcut.keys);
}

std::vector<Group> groups() {
  std::vector<Group> out;
  out.reserve(table().size() + 1);
  // Search stays out of the static table because its keys are a preference, which a table built
  // once would freeze at its first value.
  out.push_back({"Search", {{QString::fromStdString(prefs::current_search_shortcut()), "Search, or add a task"}}});
  out.insert(out.end(), table().begin(), table().end());
  return out;
}

std::set<QString> listed_sequences() {
  std::set<QString> out;
  for (const auto& group : groups())
    for (const auto& shortcut : group.shortcuts)
      out.insert(sequence(shortcut.keys).toString(QKeySequence::PortableText));
  return out;
}

}  // namespace shortcuts
