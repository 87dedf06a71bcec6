/*
 * Keeps the single process-wide pointer to the dialog factory in use and supplies null defaults
 * for the optional dialogs.
 */
#include "rules/project_dialogs.h"

#include <stdexcept>
#include <utility>

namespace project_dialogs {

namespace {
DialogFactory*& current() {
  // Being local to the function, it is initialised before any use, even from another static's
  // constructor.
  static DialogFactory* f = nullptr;
  return f;
}
}  // namespace

// Passing null uninstalls the factory, after which factory() throws.
DialogFactory* set_factory(DialogFactory* factory) { return std::exchange(current(), factory); }

DialogFactory& factory() {
  if (!current()) throw std::logic_error("no dialog factory is set");
  return *current();
}

DialogFactory* installed_factory() { return current(); }

// This default lets a factory implement only the pure virtual calls.
std::unique_ptr<GenreDialog> DialogFactory::genre_dialog(QWidget*, const GenreDialogOptions&) { return nullptr; }

std::unique_ptr<DeleteGenreDialog> DialogFactory::delete_genre_dialog(QWidget*, const models::Genre&,
                                                                      const std::vector<models::Genre>&) {
  return nullptr;
}

std::unique_ptr<NewProjectDialog> DialogFactory::new_project_dialog(QWidget*, const std::vector<models::Genre>&,
                                                                    const std::optional<std::string>&) {
  return nullptr;
}

}  // namespace project_dialogs
