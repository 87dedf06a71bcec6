/*
 * Keeps one process-wide pointer to the sheets in use, null until set_factory() stores one and
 * never deleted here; factory() throws on null, installed_factory() returns it.
 */
#include "imports/import_sheets.h"

#include <stdexcept>
#include <utility>

namespace import_sheets {

namespace {
ImportSheets*& current() {
  static ImportSheets* f = nullptr;
  return f;
}
}  // namespace

ImportSheets* set_factory(ImportSheets* factory) { return std::exchange(current(), factory); }

ImportSheets& factory() {
  if (!current()) throw std::logic_error("no import sheets are set");
  return *current();
}

ImportSheets* installed_factory() { return current(); }

}  // namespace import_sheets
