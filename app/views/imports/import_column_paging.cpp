// An import column's paging and scroll place: a page of rows per section, Show more for the
// rest (each press places one page more below the rows already placed), an item's row built on
// demand, and the place the person scrolled to kept across layouts.
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/binding/library_core.hpp"
#include "shell/guarded_connect.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "widgets/key_focus.h"

void ImportColumn::word_more(QPushButton& button, Section section, int left) {
  const int n = std::min(left, imports_view::PAGE);
  QString words = QStringLiteral("Show %1 more").arg(n);
  if (left > n) words += QStringLiteral(" of %1").arg(left);
  button.setText(words);
  button.setAccessibleName(QStringLiteral("Show %1 more %2 items").arg(n).arg(QString::fromUtf8(section_key(section))));
}

QPushButton* ImportColumn::_more_button(Section section, int left) {
  QPushButton* b = imports_view::_link_button(QString());
  word_more(*b, section, left);
  // A press may retire this very button: hidden and deleted later, not now.
  guarded::guarded_connect(b, &QPushButton::clicked, this, [this, section] { show_more(section); });
  return b;
}

void ImportColumn::show_more(Section section, int at_least) {
  // By the keys: the keyboard leaves the button before it moves or goes, for the first new row.
  QPushButton* more = more_buttons_[static_cast<int>(section)];
  const int first_new = more && key_focus::ring_shown(more) ? sections->indexOf(more) : -1;
  if (first_new >= 0) more->clearFocus();
  int& limit = _limits[static_cast<int>(section)];
  const int placed = limit;
  int next = limit + imports_view::PAGE;
  while (next < at_least) next += imports_view::PAGE;
  limit = next;
  // The layout now stands for the raised limit: a draw of the same data lays nothing out.
  if (_signature) _signature->limits = _limits;
  _restoring = true;
  place_page(section, placed);
  make_room();
  _fill_near();
  schedule_fill();
  if (first_new >= 0) focus_row_at(first_new);
  _restore_scroll(_scroll_value, 3);
}

void ImportColumn::make_room() {
  // A row is shown at once only in sections on screen.
  if (!content->isVisible()) return;
  const int width = content->width();
  const int needed = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  if (needed > content->height()) content->resize(width, needed);
}

ItemRow* ImportColumn::_row_for(const RowKey& key) {
  if (auto found = _rows.find(key); found != _rows.end() && found->second.row) return found->second.row;
  const auto spaced = [&]() -> ItemRow* {
    for (std::size_t i = 0; i < _slots.size(); ++i)
      if (_slots[i].key == key) return build_slot(i);
    return nullptr;
  };
  if (ItemRow* row = spaced()) return row;
  const corebridge::Json& items = *_sections[static_cast<int>(key.first)];
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (imports_view::text(items[i], "key").toStdString() != key.second) continue;
    show_more(key.first, static_cast<int>(i) + 1);
    if (auto found = _rows.find(key); found != _rows.end() && found->second.row) return found->second.row;
    if (ItemRow* row = spaced()) return row;
    break;
  }
  throw orvane_core::KeyError(ORVANE_ERR_KEY, std::string("(") + section_key(key.first) + ", " + key.second + ")");
}

void ImportColumn::_on_scrolled(int value) {
  if (!_restoring) _scroll_value = value;
  _fill_near();
}

void ImportColumn::_restore_scroll(int value, int tries) {
  QTimer::singleShot(0, this, [this, value, tries] {
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(value);
    if (bar->value() != value && tries > 1) {
      _restore_scroll(value, tries - 1);
      return;
    }
    _scroll_value = bar->value();
    _restoring = false;
  });
}

ItemRow* RowIndex::row(const Key& key) const { return column_._row_for(key); }

bool RowIndex::contains(const Key& key) const {
  for (const corebridge::Json& item : *column_._sections[static_cast<int>(key.first)])
    if (imports_view::text(item, "key").toStdString() == key.second) return true;
  return false;
}

std::size_t RowIndex::size() const {
  std::size_t n = 0;
  for (const corebridge::Json* items : column_._sections) n += items->size();
  return n;
}

std::vector<RowIndex::Key> RowIndex::keys() const {
  std::vector<Key> out;
  for (const Section section : SECTIONS)
    for (const corebridge::Json& item : *column_._sections[static_cast<int>(section)])
      out.emplace_back(section, imports_view::text(item, "key").toStdString());
  return out;
}

std::vector<ItemRow*> RowIndex::values() const {
  for (const Section section : SECTIONS) {
    const int count = static_cast<int>(column_._sections[static_cast<int>(section)]->size());
    if (count > column_._limits[static_cast<int>(section)]) column_.show_more(section, count);
  }
  column_._finish_rows();
  std::vector<ItemRow*> out;
  for (const Key& key : keys()) out.push_back(column_._rows.at(key).row);
  return out;
}
