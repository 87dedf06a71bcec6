// The short messages the main window's toast shows after a deletion, an undo, a redo and a
// change that could not be saved.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace action_toasts {

// The longest title shown whole; a longer one keeps TITLE_CUT code points and gains "…".
inline constexpr qsizetype TITLE_WHOLE = 28;
inline constexpr qsizetype TITLE_CUT = 27;

// "Deleted “<title>” · <undo keys> to undo".
QString deleted(const QString& title, const QString& undo_keys);
// "Undid · <label>", or "Nothing to undo" without a label.
QString undid(const std::optional<std::string>& label);
// "Redid · <label>", or "Nothing to redo" without a label.
QString redid(const std::optional<std::string>& label);
// "<what>: <why>" for a change the library did not take, the error said in plain words
// ("Couldn't save the task: the disk is full").
QString failed(const QString& what, const std::string& error_message);

}  // namespace action_toasts
