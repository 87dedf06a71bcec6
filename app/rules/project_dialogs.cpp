#include "rules/project_dialogs.h"

#include <stdexcept>
#include <utility>

namespace project_dialogs {

namespace {
DialogFactory*& current() {
  static DialogFactory* f = nullptr;
  return f;
}
}  // namespace

DialogFactory* set_factory(DialogFactory* factory) { return std::exchange(current(), factory); }

DialogFactory& factory() {
  if (!current()) throw std::logic_error("no dialog factory is set");
  return *current();
}

}  // namespace project_dialogs
