// The Imports page's columns built as they come into view: with more imports than the row
// shows, a column outside the visible part stands as an empty slot of a column's size (the
// row's widths are the same either way: every column takes its minimum width then), and its
// import's page data is read only once it is built. Scrolling the row or widening the page
// builds the columns that come into view; a built column stays.
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include "shell/guarded_connect.h"
#include "widgets/imports/add_calendar_button.h"
#include "views/imports/import_column.h"
#include "views/imports/imports_view.h"

namespace {

using corebridge::Json;

std::string id_of(const Json& feed) { return imports_view::text(feed, "id").toStdString(); }

}  // namespace

QWidget* ImportsView::column_slot() {
  auto* slot = new QWidget;
  slot->setObjectName(QStringLiteral("importSlot"));
  slot->setMinimumWidth(ImportColumn::MIN_WIDTH);
  slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return slot;
}

bool ImportsView::near(int index, int count) const {
  const int spacing = _layout->spacing();
  int view = viewport()->width();
  if (!isVisible()) view = std::max(view, width());
  // All of them fit: every one is on screen.
  const int column = ImportColumn::MIN_WIDTH;
  if (count * column + (count - 1) * spacing <= view) return true;
  const int left = index * (column + spacing);
  const int x = horizontalScrollBar()->value();
  return left + column > x && left < x + view;
}

void ImportsView::dress(const std::string& feed_id, ImportColumn& column) {
  const bool room = static_cast<int>(feeds_.size()) < controller_.max_imports();
  column.add_button->setVisible(room && !feeds_.empty() && feed_id == id_of(feeds_.back()));
  column.add_button->setEnabled(!controller_.adding());
}

ImportColumn* ImportsView::build_column(const std::string& feed_id) {
  const auto slot = _slots.find(feed_id);
  if (slot == _slots.end()) return nullptr;
  const Json* feed = nullptr;
  for (const Json& f : feeds_)
    if (id_of(f) == feed_id) feed = &f;
  if (!feed) return nullptr;
  const int place = _layout->indexOf(slot->second);
  retire(slot->second);
  _slots.erase(slot);
  auto* column = new ImportColumn(*this, *feed, _row);
  columns[feed_id] = column;
  _layout->insertWidget(place, column, 1);
  // Shown now, not once the event loop runs: the row lays it out and paints it in this pass.
  column->show();
  column->set_data(*feed, controller_.view(feed_id), genres_);
  dress(feed_id, *column);
  return column;
}

ImportColumn* ImportsView::_column_at(const std::string& feed_id) {
  if (const auto it = columns.find(feed_id); it != columns.end()) return it->second;
  return build_column(feed_id);
}

void ImportsView::_fill_columns() {
  fill_queued_ = false;
  if (_slots.empty()) return;
  const int count = static_cast<int>(feeds_.size());
  std::vector<std::string> wanted;
  for (int i = 0; i < count; ++i) {
    const std::string id = id_of(feeds_[static_cast<std::size_t>(i)]);
    if (_slots.count(id) && near(i, count)) wanted.push_back(id);
  }
  for (const std::string& id : wanted) build_column(id);
}

void ImportsView::resizeEvent(QResizeEvent* event) {
  views::ImportsViewBase::resizeEvent(event);
  _pin_top();
  // Built after the resize has settled: a layout is running now.
  if (_slots.empty() || fill_queued_) return;
  fill_queued_ = true;
  QTimer::singleShot(0, this, [this] { guarded::run([this] { _fill_columns(); }); });
}
