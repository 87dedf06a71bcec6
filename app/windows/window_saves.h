// How a window runs a change of the library, alike in the main window and every list window: a
// change the library does not take is logged and said in the window's toast, never passed over,
// and the views show again what the library holds.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>

class QWidget;
class Toast;

namespace window_saves {

// Runs `change`; a failure is logged ("a change was not saved") and answered, nothing when it ran.
std::exception_ptr attempt(const std::function<void()>& change);

// The failure's own words, or "" for one that is no std::exception.
std::string message_of(const std::exception_ptr& failure);

// "<what>: <why>" in `toast`, the new card's mark dropped and the window refreshed by `refresh`
// (its own failure logged): a failure must not look like a success.
void show_failure(Toast& toast, std::optional<std::string>& highlight_id, const std::function<void()>& refresh,
                  const QString& what, const std::string& error_message);

// Every card of the task in `window` shows the tick the library holds again.
void show_stored_ticks(QWidget& window, const std::string& task_id);

// Runs `change`, which opens a sheet for the task (an edit, a delete's question, a push), and
// then, when the keyboard was on that task's card, gives it back once the window has drawn the
// change: to the card (one built anew while the sheet was up too); when the card has left its
// list, where the keyboard goes when its control goes (key_hand_back: the card that took its
// place there, else the one before it, else the stop before the list, its Add a task).
void change_from_card(QWidget& window, const std::string& task_id, const std::function<void()>& change);
// The same for a change that may take away whichever card holds the keyboard (an undo, a redo):
// `change` runs alone where no card of `window` holds it.
void change_from_focused_card(QWidget& window, const std::function<void()>& change);

}  // namespace window_saves
