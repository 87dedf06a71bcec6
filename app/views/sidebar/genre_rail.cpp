/*
 * Builds the sidebar's column, keeps its highlight in step with what the window shows, and turns
 * clicks, row drags and the row menu into signals. Each list is a QListWidget item that carries
 * its id, colour and open count as item data, so a row is always identified by its own id. What
 * the window sets on the rows runs with the list's signals blocked, so that it does not come back
 * as a choice by the person. Because the blocked signals would also have moved the selection pill,
 * such changes call kick() on the list afterwards. The All tasks button and the list's current row
 * exclude each other, and both give way when a page is set active.
 */
#include "views/sidebar/genre_rail.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "views/sidebar/genre_rail_paint.h"
#include "widgets/style_sheet.h"

namespace genre_rail {

using guarded::guarded_connect;

namespace {

GlassCardOptions rail_card() {
  GlassCardOptions o;
  o.object_name = QStringLiteral("Rail");
  o.margins = QMargins(10, 12, 10, 10);
  o.radius = 0.0;
  return o;
}

// One runner is shared by every rail, and an empty one means the menu runs its own loop.
GenreRail::MenuRunner& menu_runner() {
  static GenreRail::MenuRunner runner;
  return runner;
}

// The empty key holds the total for All tasks. A key that is absent counts as 0, so a list without
// open tasks needs no entry.
std::int64_t count_of(const views::OpenCounts& counts, const std::optional<std::string>& key) {
  const auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

// The four-iterator form of std::equal also compares the lengths, so a shorter or longer list is
// simply unequal. Order counts too: the same lists in another order are not the same rows.
bool same_rows(const std::vector<views::Genre>& a, const std::vector<views::Genre>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const views::Genre& x, const views::Genre& y) {
    return x.id == y.id && x.name == y.name && x.color == y.color;
  });
}

QString id_of(const QListWidgetItem* item) { return item->data(ROLE_ID).toString(); }

}  // namespace

// Hands back the runner that was in place, so a caller can restore it later.
GenreRail::MenuRunner GenreRail::set_menu_runner(MenuRunner runner) {
  return std::exchange(menu_runner(), std::move(runner));
}

GenreRail::GenreRail(QWidget* parent) : views::GenreRailBase(parent, rail_card()) {
  setFixedWidth(WIDTH);
  body()->setSpacing(1);
  overview_title_ = new QLabel(QStringLiteral("Overview"));
  overview_title_->setTextFormat(Qt::PlainText);
  body()->addLayout(_section(overview_title_));

  // Added in the order they stand on screen. All tasks has a handler of its own because it must
  // also clear the list's selection; the other four only pass the click on.
  all_ = add_nav(QStringLiteral("All tasks"), QStringLiteral("grid"));
  guarded_connect(all_, &QAbstractButton::clicked, this, [this] { _choose_all(); });
  calendar_ = add_nav(QStringLiteral("Calendar"), QStringLiteral("calendar"));
  connect(calendar_, &QAbstractButton::clicked, this, &GenreRail::calendar_requested);
  projects_ = add_nav(QStringLiteral("Projects"), QStringLiteral("steps"));
  connect(projects_, &QAbstractButton::clicked, this, &GenreRail::projects_requested);
  insights_ = add_nav(QStringLiteral("Insights"), QStringLiteral("bars"));
  connect(insights_, &QAbstractButton::clicked, this, &GenreRail::insights_requested);
  imports_ = add_nav(QStringLiteral("Imports"), QStringLiteral("feed"));
  connect(imports_, &QAbstractButton::clicked, this, &GenreRail::imports_requested);
  // The map sorts its keys alphabetically, so the usual order has to be kept apart in nav_keys_.
  nav_ = {{"all", all_}, {"calendar", calendar_}, {"projects", projects_}, {"insights", insights_}, {"imports", imports_}};
  nav_keys_ = {"all", "calendar", "projects", "insights", "imports"};
  nav_order_ = nav_keys_;

  body()->addSpacing(12);
  title_ = new QLabel(QStringLiteral("Lists"));
  title_->setTextFormat(Qt::PlainText);
  body()->addLayout(_section(title_));

  list_ = new GenreList;
  // A view does not own its delegate; the parent given here is what deletes it with the list.
  list_->setItemDelegate(new RailDelegate(list_));
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setSpacing(1);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows are painted: the application's sheet gives the list by its name no item background,
  // frame or margin. A sheet of its own would restyle the list's widgets once more at every theme
  // change.
  list_->setObjectName(QStringLiteral("genreList"));
  guarded_connect(list_, &QListWidget::currentItemChanged, this,
                  [this](QListWidgetItem* current) { _on_current(current); });
  guarded_connect(list_, &QListWidget::itemSelectionChanged, list_, [this] { list_->kick(); });
  connect_order();
  connect(list_, &GenreList::task_dropped, this, &GenreRail::task_dropped);
  // The stretch gives the list all the spare height, which keeps New List at the foot.
  body()->addWidget(list_, 1);

  new_ = new NewListButton;
  connect(new_, &QAbstractButton::clicked, this, &GenreRail::add_requested);
  body()->addWidget(new_);
  watch_keys();
  _refresh_chrome();
}

NavButton* GenreRail::add_nav(const QString& text, const QString& icon) {
  auto* button = new NavButton(text, icon);
  body()->addWidget(button);
  return button;
}

// The row is returned without a parent; the caller must add it to a layout, which then owns it.
QHBoxLayout* GenreRail::_section(QLabel* label) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(10, 4, 10, 3);
  row->addWidget(label, 1);
  return row;
}

std::vector<NavButton*> GenreRail::nav_buttons() const {
  std::vector<NavButton*> out;
  for (const auto& key : nav_order_) out.push_back(nav_.at(key));
  return out;
}

// ---- Choices ----------------------------------------------------------------------------------

void GenreRail::_choose_all() {
  // A click on a checkable button toggles it before clicked is emitted, so a second click on All
  // tasks would otherwise leave it unchecked.
  all_->setChecked(true);
  _clear_list_selection();
  emit genre_selected(QString());
}

void GenreRail::_clear_list_selection() {
  {
    const QSignalBlocker quiet(list_);
    list_->clearSelection();
    // With no current row left, a later click on the same list is again a change of current item
    // and is reported.
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }
  // The blocked selection signal would have started the pill's easing out.
  list_->kick();
  list_->viewport()->update();
}

// Turning a page off changes its own button only and selects nothing in its place. Turning it on
// clears All tasks and the list, but leaves the other pages' buttons as they are.
void GenreRail::set_page(NavButton* button, bool active) {
  button->setChecked(active);
  if (!active) return;
  all_->setChecked(false);
  _clear_list_selection();
}

void GenreRail::set_insights_active(bool active) { set_page(insights_, active); }
void GenreRail::set_calendar_active(bool active) { set_page(calendar_, active); }
void GenreRail::set_projects_active(bool active) { set_page(projects_, active); }
void GenreRail::set_imports_active(bool active) { set_page(imports_, active); }

// Puts the home view first and the rest behind it in their usual order: "projects" gives projects,
// all, calendar, insights, imports. An unknown key gives the usual order unchanged.
void GenreRail::set_home(const std::string& view) {
  std::vector<std::string> order;
  if (nav_.count(view)) order.push_back(view);
  for (const auto& key : nav_keys_)
    if (key != view) order.push_back(key);
  if (order == nav_order_) return;
  nav_order_ = order;
  // The first place any of the buttons holds, read before they are removed because removal shifts
  // the indexes. With the buttons at 1 to 5, slot is 1 and they go back to 1 to 5 in the new
  // order.
  int slot = body()->count();
  for (const auto& [key, button] : nav_) slot = std::min(slot, body()->indexOf(button));
  for (const auto& [key, button] : nav_) body()->removeWidget(button);
  for (std::size_t i = 0; i < nav_order_.size(); ++i)
    body()->insertWidget(slot + static_cast<int>(i), nav_.at(nav_order_[i]));
}

// ---- Lists ------------------------------------------------------------------------------------

void GenreRail::connect_order() {
  // The link is kept so that set_genres can cut it during a rebuild. Connecting again without
  // cutting the old one would report each move twice.
  order_link_ = guarded_connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] { _emit_order(); });
}

// Works in two ways: unchanged rows stay and only the selection and counts are set, otherwise all
// rows are built anew. Without a selected id All tasks is checked, so a page that is to be shown
// as active must be set after this call.
void GenreRail::set_genres(const std::vector<views::Genre>& genres, const std::optional<std::string>& selected_id,
                           const views::OpenCounts& counts) {
  // Must be worked out before genres_ is overwritten on the next line, or the lists would always
  // seem equal.
  const bool keep = same_rows(genres, genres_) && list_->count() == static_cast<int>(genres.size());
  genres_ = genres;
  _refresh_chrome();
  all_->setChecked(!selected_id);
  if (keep) {
    int target = -1;
    if (selected_id) {
      const QString wanted = QString::fromStdString(*selected_id);
      for (int row = 0; row < list_->count() && target < 0; ++row)
        if (id_of(list_->item(row)) == wanted) target = row;
    }
    // No selection and an id that no row carries both end here; in the second case All tasks stays
    // unchecked too, so nothing is highlighted.
    if (target < 0) {
      _clear_list_selection();
    } else if (list_->currentRow() != target) {
      {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(target);
      }
      list_->kick();
    }
    set_counts(counts);
    return;
  }
  {
    const QSignalBlocker quiet(list_);
    // Blocking the list leaves its model's signals on: a rebuild is no move of the person's.
    QObject::disconnect(order_link_);
    // Deletes the items, so no item pointer may be kept across a call to set_genres.
    list_->clear();
    all_->set_count(count_of(counts, std::nullopt));
    int target = -1;
    for (const auto& g : genres) {
      auto* item = new QListWidgetItem(QString::fromStdString(g.name));
      item->setData(ROLE_ID, QString::fromStdString(g.id));
      item->setData(ROLE_COLOR, QString::fromStdString(g.color));
      item->setData(ROLE_COUNT, static_cast<qlonglong>(count_of(counts, g.id)));
      item->setSizeHint(QSize(0, ROW_HEIGHT));
      list_->addItem(item);
      if (selected_id && g.id == *selected_id) target = list_->count() - 1;
    }
    list_->setCurrentRow(target);
    if (target < 0) list_->clearSelection();
    // Only now that the rows are in place does a move count as the person's again.
    connect_order();
  }
  list_->kick();
  list_->viewport()->update();
}

// Each count is looked up by the row's own id, not by its place in genres_, so it stays right
// after rows were dragged.
void GenreRail::set_counts(const views::OpenCounts& counts) {
  all_->set_count(count_of(counts, std::nullopt));
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    item->setData(ROLE_COUNT, static_cast<qlonglong>(count_of(counts, id_of(item).toStdString())));
  }
  list_->viewport()->update();
}

// The current item is null when the list loses its current row, which is no choice to report.
void GenreRail::_on_current(QListWidgetItem* current) {
  if (!current) return;
  all_->setChecked(false);
  emit genre_selected(id_of(current));
}

// Reads the ids from the rows as they stand after the move. The queued call carries its own copy
// of them, since the rows may be rebuilt before it runs, and it is dropped if the rail is
// destroyed first.
void GenreRail::_emit_order() {
  QStringList ids;
  for (int row = 0; row < list_->count(); ++row)
    if (const QString id = id_of(list_->item(row)); !id.isEmpty()) ids << id;
  if (ids.isEmpty()) return;
  // Delivered after the list's own drop handling: the window's answer rebuilds the rows, which
  // must not happen inside the model's move.
  QMetaObject::invokeMethod(
      this, [this, ids] { emit order_changed(ids); }, Qt::QueuedConnection);
}

void GenreRail::contextMenuEvent(QContextMenuEvent* event) {
  guarded::run([&] {
    QListWidgetItem* item = list_->itemAt(list_->viewport()->mapFromGlobal(event->globalPos()));
    if (!item) return;
    // The id is copied now because the item may be deleted while the menu is open.
    const QString id = id_of(item);
    if (id.isEmpty()) return;
    const int row = list_->row(item);
    const QPointer<GenreRail> self(this);
    auto* menu = new QMenu(this);
    // The menu is a child of the rail and dies with it, so it too is watched before it is touched
    // again.
    const QPointer<QMenu> own(menu);
    theme::dress_menu(menu);
    QAction* open = menu->addAction(QStringLiteral("Open in window"));
    QAction* edit = menu->addAction(QStringLiteral("List settings\u2026"));
    QAction* remove = menu->addAction(QStringLiteral("Delete list"));
    QAction* picked = nullptr;
    {
      // A refresh inside the menu's loop may rebuild the rows, or end the rail with the menu.
      struct RingOff {
        // Works as a scope guard: the mark on the row is taken off however the menu ends, and
        // skipped if the list is gone.
        QPointer<GenreList> list;
        ~RingOff() {
          if (!list) return;
          list->menu_row = -1;
          list->viewport()->update();
        }
      } ring_off{list_};
      list_->menu_row = row;
      list_->viewport()->update();
      if (const MenuRunner& run = menu_runner()) picked = run(*menu, event->globalPos());
      else picked = menu->exec(event->globalPos());
    }
    if (own) own->deleteLater();
    // A menu closed without a choice gives null. The actions are still alive for the comparisons
    // below, as deleteLater waits for the event loop.
    if (!self || !picked) return;
    if (picked == open) emit open_window_requested(id);
    else if (picked == edit) emit edit_requested(id);
    else if (picked == remove) emit delete_requested(id);
  });
}

// The row must still be in the list, so a picture of one about to go has to be taken before
// set_genres rebuilds. An unknown id, an empty rectangle or a hidden list gives no shot.
std::optional<anim::Shot> GenreRail::row_shot(const std::string& genre_id) {
  const QString wanted = QString::fromStdString(genre_id);
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    if (id_of(item) != wanted) continue;
    const QRect rect = list_->visualItemRect(item);
    if (rect.isEmpty() || !list_->isVisible()) return std::nullopt;
    return anim::snapshot(list_->viewport(), rect);
  }
  return std::nullopt;
}

// ---- Look -------------------------------------------------------------------------------------

void GenreRail::_refresh_chrome() {
  const QString sheet = QStringLiteral("color: ") + theme::current_tokens().text_dim +
                        QStringLiteral("; font-weight: 700; font-size: 12px; background: transparent;");
  widgets::set_style_sheet(overview_title_, sheet);
  widgets::set_style_sheet(title_, sheet);
}

// The captions have the colour written into their sheet and need a new one; the painted parts read
// the theme as they paint, so a repaint is enough.
void GenreRail::apply_theme() {
  _refresh_chrome();
  list_->viewport()->update();
  new_->update();
  for (NavButton* button : nav_buttons()) button->update();
  update();
}

void GenreRail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Past the left, top and bottom edges, so only the right edge shows, as a hairline.
  const double w = width();
  const double h = height();
  glass_paint::PanelOptions panel;
  panel.radius = 0.0;
  glass_paint::paint_glass_panel(p, QRectF(QPointF(-4.0, -4.0), QPointF(w - 0.5, h + 4.0)), panel);
  p.setPen(QPen(QColor(theme::current_tokens().line), 1.0));
  // At the fixed width of 224 the line stands at x = 223.5, the middle of the last pixel column,
  // so its 1 px pen covers 223 to 224 and is not cut by the widget's edge.
  p.drawLine(QPointF(w - 0.5, 0.0), QPointF(w - 0.5, h));
}

}  // namespace genre_rail
