/*
 * Shows the calendar imports as a row of columns that scrolls sideways and keeps it in step with
 * the controller. A draw reads the feeds afresh, retires what is no longer listed, gives each feed
 * a built column or an empty slot at its index, then settles the notice, the Verify dates bar and
 * the add-calendar column. Changes to the library go through `run`, which counts nested runs and
 * holds `render` back until the outermost one ends. Controller signals either draw the page or
 * only refresh headers and buttons in place.
 */
#include "views/imports/imports_view.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "cloud/config.h"
#include "core/binding/library_core.hpp"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "shell/guarded_connect.h"
#include "views/imports/add_calendar_column.h"
#include "views/imports/import_column.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/plain.h"
#include "widgets/style_sheet.h"

namespace {

using corebridge::Json;

bool is_held(const Json& feed) { return imports_view::truthy(imports_view::field(feed, "held")); }

std::string id_of(const Json& feed) { return imports_view::text(feed, "id").toStdString(); }

// A copy without an account service has the same limit, but no account to speak of.
QString over_limit_text(int limit, int count, int held, bool account_service) {
  // With limit 1 and count 2 the empty plural fills %2, giving "up to 1 calendar, and this
  // computer has 2."
  QString text = (account_service
                      ? QStringLiteral("Your account can keep up to %1 calendar%2, and this computer has %3. ")
                      : QStringLiteral("Orvane can keep up to %1 calendar%2, and this computer has %3. "))
                     .arg(limit)
                     .arg(limit == 1 ? QString() : QStringLiteral("s"))
                     .arg(count);
  // One held calendar reads "The extra one is paused here. Remove a calendar to use it"; two read
  // "The extra ones are paused here" and "use them". With none held the advice is only to remove
  // one.
  if (held > 0)
    text += QStringLiteral("The extra one%1 paused here. Remove a calendar to use %2; everything else keeps syncing.")
                .arg(held == 1 ? QStringLiteral(" is") : QStringLiteral("s are"),
                     held == 1 ? QStringLiteral("it") : QStringLiteral("them"));
  else
    text += account_service ? QStringLiteral("Remove one so the others can sync to your account.")
                            : QStringLiteral("Remove one to stay within the limit.");
  return text;
}

}  // namespace

ImportsView::ImportsView(imports::ImportsController& controller, QWidget* parent)
    : views::ImportsViewBase(parent), controller_(controller) {
  // No sheet of their own on the frame, the page, the bar or the row: the application's sheet
  // makes them transparent, and a sheet on an ancestor would restyle every column once more.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  viewport()->setObjectName(QStringLiteral("importsViewport"));
  viewport()->setAutoFillBackground(false);

  _page = new QWidget;
  _page->setObjectName(QStringLiteral("importsPage"));
  _page->setAutoFillBackground(false);
  auto* page_layout = new QVBoxLayout(_page);
  page_layout->setContentsMargins(0, 0, 0, 0);
  page_layout->setSpacing(8);

  verify_bar = new QWidget;
  verify_bar->setObjectName(QStringLiteral("importsVerifyBar"));
  auto* bar = new QHBoxLayout(verify_bar);
  bar->setContentsMargins(TOP_INSET, 0, TOP_INSET, 0);
  bar->setSpacing(10);
  bar->addStretch(1);
  verify_button = new QPushButton(QStringLiteral("Verify dates"));
  verify_button->setCursor(Qt::PointingHandCursor);
  bar->addWidget(verify_button);
  verify_bar->hide();
  page_layout->addWidget(verify_bar);

  over_limit = imports_view::_shrinkable(plain::label(QString(), {.size = 12, .weight = 600, .wrap = true}));
  over_limit->setContentsMargins(TOP_INSET, 0, TOP_INSET, 0);
  over_limit->hide();
  page_layout->addWidget(over_limit);

  _row = new QWidget;
  _row->setObjectName(QStringLiteral("importsRow"));
  _layout = new QHBoxLayout(_row);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(10);
  page_layout->addWidget(_row, 1);
  setWidget(_page);

  guarded::guarded_connect(verify_button, &QPushButton::clicked, this, &ImportsView::verify_dates);
  guarded::guarded_connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    _pin_top();
    _fill_columns();
  });
  // The page's width changes without any scrolling when columns come or go or the window is
  // resized, and the insets from `_pin_top` depend on it; `eventFilter` catches that case.
  _page->installEventFilter(this);
  guarded::guarded_connect(&controller_, &imports::ImportsController::changed, this,
                           &ImportsView::_on_controller_changed);
  guarded::guarded_connect(&controller_, &imports::ImportsController::busy_changed, this,
                           &ImportsView::_on_busy_changed);
  guarded::guarded_connect(&controller_, &imports::ImportsController::url_finished, this,
                           [this](const QString& id, const std::optional<QString>& e) { _on_url_finished(id, e); });
  guarded::guarded_connect(&controller_, &imports::ImportsController::reveal, this,
                           [this](const QString& id) { reveal(id); });
  guarded::guarded_connect(&controller_, &imports::ImportsController::verify_finished, this,
                           [this](const imports::VerifyReport& report) { _on_verified(report); });

  _tick = new QTimer(this);
  _tick->setInterval(TICK_MS);
  guarded::guarded_connect(_tick, &QTimer::timeout, this, [this] { _refresh_headers(false); });
}

void ImportsView::render() {
  // The noted draw is made when the outermost `run` ends, unless another draw comes first:
  // `_render_now` clears the flag.
  if (_hold != 0 || controller_.applying) {
    _pending = true;
    return;
  }
  _render_now();
}

// Deletion waits for the event loop, but detaching takes effect at once, so a search through the
// page's children no longer finds the widget. The caller must drop its own pointer in `columns`,
// `_slots` or `placeholder`.
void ImportsView::retire(QWidget* column) {
  _layout->removeWidget(column);
  column->hide();
  column->setParent(nullptr);
  column->deleteLater();
}

void ImportsView::_render_now() {
  _pending = false;
  feeds_ = controller_.feeds();
  genres_ = controller_.store.genres();
  const std::vector<Json>& feeds = feeds_;

  std::set<std::string> keep;
  for (const Json& feed : feeds) keep.insert(id_of(feed));
  // The columns and slots of imports no longer listed.
  const auto retire_gone = [&](auto& by_id) {
    // The widget is retired before its entry is erased, and the loop goes on from the iterator
    // `erase` returns, as the erased one is no longer valid.
    for (auto it = by_id.begin(); it != by_id.end();) {
      if (keep.count(it->first)) {
        ++it;
        continue;
      }
      retire(it->second);
      it = by_id.erase(it);
    }
  };
  retire_gone(columns);
  retire_gone(_slots);

  const int count = static_cast<int>(feeds.size());
  for (int i = 0; i < count; ++i) {
    const Json& feed = feeds[static_cast<std::size_t>(i)];
    const std::string id = id_of(feed);
    const auto built = columns.find(id);
    QWidget* widget = built != columns.end() ? built->second : nullptr;
    // A column once built is kept even when it is scrolled away; only an import without one is
    // tested for nearness. Its slot is retired first, so this loop leaves an id either in
    // `columns` or in `_slots`.
    if (!widget && near(i, count)) {
      if (const auto slot = _slots.find(id); slot != _slots.end()) {
        retire(slot->second);
        _slots.erase(slot);
      }
      // Made inside the row: built elsewhere and moved in, its widgets would be styled twice.
      widget = columns[id] = new ImportColumn(*this, feed, _row);
    }
    if (!widget) {
      QWidget*& slot = _slots[id];
      // `slot` is a reference into the map, where a new id starts as nullptr, so assigning it
      // stores the new slot for later draws.
      if (!slot) slot = column_slot();
      widget = slot;
    }
    // Places below `i` are already final, so a widget out of place can only lie further right or
    // not be in the layout yet. From A, B, C to the order C, A, B, only C moves: inserting it at 0
    // leaves A at 1 and B at 2.
    if (_layout->indexOf(widget) != i) {
      _layout->removeWidget(widget);
      _layout->insertWidget(i, widget, 1);
    }
    // Slots fail the cast, so `controller_.view` is read only for imports that have a column.
    if (auto* column = qobject_cast<ImportColumn*>(widget)) column->set_data(feed, controller_.view(id), genres_);
  }

  const int limit = controller_.max_imports();
  // With a limit of 5, six imports show the notice, four leave room, and exactly five do neither.
  const bool over = count > limit;
  if (over) {
    int held = 0;
    for (const Json& feed : feeds) held += is_held(feed) ? 1 : 0;
    const QString text = over_limit_text(limit, count, held, cloud::config::has_account_service());
    if (over_limit->text() != text) over_limit->setText(text);
    // Set at each draw while over the limit, not only when the text changes, so the colour follows
    // a change of theme.
    widgets::set_style_sheet(over_limit, QStringLiteral("color: %1; font-size: 12px; font-weight: 600; background: transparent;")
                                             .arg(theme::current_tokens().danger));
  }
  over_limit->setVisible(over);
  _refresh_verify(&feeds);

  const bool room = count < limit;
  for (const auto& [id, column] : columns) dress(id, *column);

  // The key has a value only when there is room and no import. Comparing it with the last one
  // retires the placeholder in two cases: the first import arrives and the key becomes empty, or
  // the style key changes and the placeholder is built again in the new look.
  std::optional<std::pair<bool, imports_view::StyleKey>> key;
  if (room && feeds.empty()) key = std::pair{true, imports_view::_style_key()};
  if (placeholder && _placeholder_key != key) {
    retire(placeholder);
    placeholder = nullptr;
  }
  if (key && !placeholder) {
    placeholder = new AddCalendarColumn([this] { add_calendar(); }, feeds.empty());
    _layout->addWidget(placeholder, 1);
  }
  _placeholder_key = key;
  if (placeholder) {
    if (_layout->indexOf(placeholder) != _layout->count() - 1) {
      _layout->removeWidget(placeholder);
      _layout->addWidget(placeholder, 1);
    }
    placeholder->add_button()->setEnabled(!controller_.adding());
  }
}

// A draw passes the feeds it has just read; without them, as on a busy change, they are read here
// into `read`, which must live as long as the reference to it. The bar shows for any import, but
// the button needs one that isn't held.
void ImportsView::_refresh_verify(const std::vector<Json>* given) {
  std::vector<Json> read;
  if (!given) read = controller_.feeds();
  const std::vector<Json>& feeds = given ? *given : read;
  const bool verifying = controller_.verifying();
  bool any_active = false;
  for (const Json& feed : feeds) any_active = any_active || !is_held(feed);
  verify_bar->setVisible(!feeds.empty());
  const QString text = verifying ? QStringLiteral("Checking\u2026") : QStringLiteral("Verify dates");
  if (verify_button->text() != text) verify_button->setText(text);
  verify_button->setEnabled(!verifying && any_active);
}

void ImportsView::_refresh_headers(bool restyle) {
  for (const auto& [id, column] : columns) column->refresh_header(restyle);
}

// A hidden page can drop the noted draw because a later draw reads the feeds from the controller
// again.
void ImportsView::_on_controller_changed() {
  if (isVisible()) _render_now();
  else _pending = false;
}

// Busy changes update the existing widgets in place: no column is built, moved or given new data.
void ImportsView::_on_busy_changed() {
  _refresh_headers(true);
  _refresh_verify();
  const bool enabled = !controller_.adding();
  if (placeholder) placeholder->add_button()->setEnabled(enabled);
  for (const auto& [id, column] : columns) column->add_button->setEnabled(enabled);
}

// `_column_at` builds the column if the import still stands as a slot, so one far off the visible
// part can be revealed too. An unknown id scrolls nowhere.
void ImportsView::reveal(const QString& feed_id) {
  if (!isVisible()) return;
  _render_now();
  if (ImportColumn* column = _column_at(feed_id.toStdString())) {
    // One just built has no place in the row until the row is laid out.
    _layout->activate();
    ensureWidgetVisible(column, 20, 0);
  }
}

void ImportsView::apply_theme() {
  if (isVisible()) render();
}

bool ImportsView::run(const std::function<void()>& action) {
  bool done = false;
  // A count rather than a flag, so runs can nest: an inner run ends with the count at 1 and draws
  // nothing, and the outer one brings it to 0 and draws.
  ++_hold;
  try {
    // Back on every path, a failure passing on included.
    struct Release {
      // The destructor runs while the exception unwinds, before the outer handler's body, so that
      // handler already sees the lowered count.
      int& hold;
      ~Release() { --hold; }
    } release{_hold};
    try {
      action();
      done = true;
    } catch (const orvane_core::ValueError& e) {
      // Renders stay held back while the notice's own loop runs.
      imports_view::_notice(window(), QString::fromUtf8(e.what()));
    }
  } catch (...) {
    // `_hold` is tested first, so a failing inner run leaves `_pending` set for the outer one.
    if (_hold == 0 && std::exchange(_pending, false) && isVisible()) _render_now();
    throw;
  }
  bool pending = false;
  // One draw at most follows. A noted draw is made if the page is shown; with nothing noted the
  // outermost run still draws once, after a refusal as well.
  if (_hold == 0) pending = std::exchange(_pending, false);
  if (pending && isVisible()) _render_now();
  if (!pending && _hold == 0) _render_now();
  return done;
}

// With a page 1500 wide, a viewport of 1000 and a scroll of 200, `right` is 300 and the side
// margins are 206 and 306, which leaves 988: the visible width less 6 at each side. The floor of 0
// covers a page narrower than the viewport. Margins are set only when they differ, as setting them
// asks for a new layout, which could resize the page and lead back here.
void ImportsView::_pin_top() {
  const int left = horizontalScrollBar()->value();
  const int right = std::max(0, _page->width() - left - viewport()->width());
  const QMargins margins(TOP_INSET + left, 0, TOP_INSET + right, 0);
  if (verify_bar->layout()->contentsMargins() != margins) verify_bar->layout()->setContentsMargins(margins);
  if (over_limit->contentsMargins() != margins) over_limit->setContentsMargins(margins);
}

bool ImportsView::eventFilter(QObject* watched, QEvent* event) {
  // After the scroll area's own answer, which sets the scroll range for the page's new width.
  const bool taken = views::ImportsViewBase::eventFilter(watched, event);
  if (watched == _page && event->type() == QEvent::Resize) _pin_top();
  return taken;
}

// The header timer runs only between show and hide, so a hidden page does no work each second.
void ImportsView::showEvent(QShowEvent* event) {
  views::ImportsViewBase::showEvent(event);
  _tick->start();
}

void ImportsView::hideEvent(QHideEvent* event) {
  _tick->stop();
  views::ImportsViewBase::hideEvent(event);
}
