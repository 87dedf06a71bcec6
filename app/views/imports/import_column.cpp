#include "views/imports/import_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <vector>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "shell/guarded_connect.h"
#include "views/view_bases.h"
#include "widgets/forms/round_combo.h"
#include "widgets/gear_button.h"
#include "widgets/imports/add_calendar_button.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"
#include "widgets/press_cooldown.h"
#include "widgets/style_sheet.h"

namespace {

using corebridge::Json;
using imports_view::field;
using imports_view::text;
using imports_view::truthy;

const QString kNeedsAddress = QStringLiteral(
    "This calendar needs its address again. Choose Change URL in its options and paste the link.");
const QString kHeldNote = QStringLiteral(
    "Its tasks stay in your lists. Removing a calendar here frees a place; adding it again later brings its links "
    "back.");

GlassCardOptions card_options() {
  GlassCardOptions o;
  o.object_name = QStringLiteral("ImportColumn");
  o.margins = QMargins(14, 14, 10, 12);
  o.radius = ImportColumn::RADIUS;
  return o;
}

std::string id_of(const Json& feed) {
  const Json& id = field(feed, "id");
  if (!id.is_string()) throw orvane_core::KeyError(ORVANE_ERR_KEY, "'id'");
  return id.get<std::string>();
}

// The header is refreshed every second: each of these touches its widget only for a change.
void set_text(QLabel* label, const QString& value) {
  if (label->text() != value) label->setText(value);
}
void set_text(QPushButton* button, const QString& value) {
  if (button->text() != value) button->setText(value);
}
void set_tooltip(QWidget* widget, const QString& value) {
  if (widget->toolTip() != value) widget->setToolTip(value);
}
void set_shown(QWidget* widget, bool shown) {
  if (widget->isHidden() == shown) widget->setVisible(shown);
}
void set_enabled(QWidget* widget, bool enabled) {
  if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

// "Sync again in 12s": one of a few dozen texts, made once each; the tick asks every second.
QString sync_again(int seconds) {
  static const std::vector<QString> texts = [] {
    std::vector<QString> out;
    for (int s = 0; s <= press_cooldown::COOLDOWN_SECONDS; ++s)
      out.push_back(QStringLiteral("Sync again in %1s").arg(s));
    return out;
  }();
  if (seconds >= 0 && seconds < static_cast<int>(texts.size())) return texts[static_cast<std::size_t>(seconds)];
  return QStringLiteral("Sync again in %1s").arg(seconds);
}

QString sheet(const QString& color, int px, std::optional<int> weight = std::nullopt) {
  QString s = QStringLiteral("color: ") + color + QStringLiteral("; font-size: ") + QString::number(px) +
              QStringLiteral("px;");
  if (weight) s += QStringLiteral(" font-weight: ") + QString::number(*weight) + QLatin1Char(';');
  return s + QStringLiteral(" background: transparent;");
}

// A row holder with its object name and no sheet of its own: the application's sheet keeps
// plain widgets transparent, and a sheet here would restyle every row below it once more.
QWidget* holder(const QString& object_name, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(object_name);
  return w;
}

}  // namespace

ImportColumn::ImportColumn(views::ImportsViewBase& view, corebridge::Json record, QWidget* parent)
    : GlassCard(parent, card_options()),
      _view(view),
      feed(std::move(record)),
      feed_id(id_of(feed)),
      sync_key_(imports_view::sync_cooldown_key(QString::fromStdString(feed_id))) {
  setMinimumWidth(MIN_WIDTH);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QVBoxLayout* b = body();
  b->setSpacing(8);

  // Every widget is made inside the widget it stays in: one moved in by a layout would take in
  // the sheets once more, and a label with a sheet of its own would be polished again at once.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 0, 0, 0);
  header->setSpacing(6);
  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  name = plain::label(QString(), {.size = 17, .weight = 700}, this);
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  host = plain::label(QString(), {.size = 12}, this);
  names->addWidget(name);
  names->addWidget(host);
  header->addLayout(names, 1);
  add_button = new AddCalendarButton(this);
  guarded::guarded_connect(add_button, &AddCalendarButton::clicked, this, [this] { _view.add_calendar(); });
  add_button->hide();
  header->addWidget(add_button, 0, Qt::AlignTop);
  menu_button = new GearButton(this);
  menu_button->setAccessibleName(QStringLiteral("Calendar options"));
  guarded::guarded_connect(menu_button, &GearButton::clicked, this, &ImportColumn::_open_menu);
  header->addWidget(menu_button, 0, Qt::AlignTop);
  b->addLayout(header);

  sync_holder = holder(QStringLiteral("importSyncRow"), this);
  auto* sync_row = new QHBoxLayout(sync_holder);
  sync_row->setContentsMargins(4, 0, 4, 0);
  sync_row->setSpacing(10);
  sync_button = new QPushButton(QStringLiteral("Sync"), sync_holder);
  sync_button->setObjectName(QStringLiteral("primary"));
  sync_button->setCursor(Qt::PointingHandCursor);
  guarded::guarded_connect(sync_button, &QPushButton::clicked, this, &ImportColumn::_sync);
  sync_row->addWidget(sync_button);
  // Wraps in a narrow column rather than squeezing the countdown out of the button.
  status = imports_view::_shrinkable(plain::label(QString(), {.size = 12, .wrap = true}, sync_holder));
  sync_row->addWidget(status, 1);
  b->addWidget(sync_holder);

  error = plain::label(QString(), {.size = 12, .weight = 600, .wrap = true}, this);
  error->setContentsMargins(4, 0, 4, 0);
  b->addWidget(error);

  target_holder = holder(QStringLiteral("importTargetRow"), this);
  auto* target_row = new QHBoxLayout(target_holder);
  target_row->setContentsMargins(4, 0, 4, 0);
  target_row->setSpacing(8);
  target_caption = plain::label(QStringLiteral("Link to"), {.size = 12, .weight = 600}, target_holder);
  target_row->addWidget(target_caption);
  target = new RoundCombo(target_holder);
  target->setAccessibleName(QStringLiteral("The list new tasks from this calendar go to"));
  guarded::guarded_connect(target, &RoundCombo::currentIndexChanged, this, &ImportColumn::_target_changed);
  target_row->addWidget(target, 1);
  b->addWidget(target_holder);

  held_panel = holder(QStringLiteral("importHeld"), this);
  held_panel->hide();
  auto* held_box = new QVBoxLayout(held_panel);
  held_box->setContentsMargins(4, 4, 4, 0);
  held_box->setSpacing(10);
  held_title = plain::label(QStringLiteral("Paused on this computer"), {.size = 14, .weight = 700}, held_panel);
  held_box->addWidget(held_title);
  held_reason = imports_view::_shrinkable(plain::label(QString(), {.size = 13, .wrap = true}, held_panel));
  held_box->addWidget(held_reason);
  held_note = imports_view::_shrinkable(plain::label(kHeldNote, {.size = 12, .wrap = true}, held_panel));
  held_box->addWidget(held_note);
  held_remove = new QPushButton(QStringLiteral("Remove\u2026"), held_panel);
  held_remove->setObjectName(QStringLiteral("danger"));
  held_remove->setCursor(Qt::PointingHandCursor);
  held_remove->setAccessibleName(QStringLiteral("Remove this calendar"));
  // The record of the moment of the press, handed over as a copy: the sheet's loop may end
  // the column.
  guarded::guarded_connect(held_remove, &QPushButton::clicked, this, [this] { _view.remove(feed); });
  held_box->addWidget(held_remove, 0, Qt::AlignLeft);
  held_box->addStretch(1);
  b->addWidget(held_panel, 1);

  scroll = new QScrollArea(this);
  content = views::make_transparent_page(*scroll);
  scroll->viewport()->setObjectName(QStringLiteral("importViewport"));
  content->setObjectName(QStringLiteral("importSections"));
  sections = new QVBoxLayout(content);
  sections->setContentsMargins(0, 2, 4, 4);
  sections->setSpacing(6);
  b->addWidget(scroll, 1);

  static const Json no_items = Json::array();
  _sections.fill(&no_items);
  guarded::guarded_connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ImportColumn::_on_scrolled);
}

bool ImportColumn::held() const { return truthy(field(feed, "held")); }

std::optional<std::string> ImportColumn::stored_target() const {
  const Json& value = field(feed, "target_genre_id");
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) return std::nullopt;
  return value.get<std::string>();
}

void ImportColumn::set_data(corebridge::Json record, corebridge::Json page_data,
                            const std::vector<models::Genre>& genres) {
  feed = std::move(record);
  refresh_header(true);
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(genres.size());
  for (const models::Genre& g : genres) pairs.emplace_back(g.id, g.name);
  const std::optional<std::string> choice = stored_target();
  if (!_targets || *_targets != pairs || !_target_choice || *_target_choice != choice) {
    _fill_targets(genres);
    _targets = std::move(pairs);
    _target_choice = choice;
  }
  const bool is_held = held();
  if (is_held) page_data = Json::object();
  Signature next{is_held,
                 imports::source_names(&feed),
                 truthy(field(feed, "include_events")),
                 ignored_open,
                 _limits,
                 imports_view::_style_key()};
  // The small members first: the page data is compared only when they agree.
  if (_signature && *_signature == next && data == page_data) {
    // A page's data is thousands of values: the copy no longer needed is let go once the event
    // loop is idle, not inside the draw.
    QTimer::singleShot(0, this, [spent = std::make_shared<Json>(std::move(page_data))] {});
    return;
  }
  _signature = std::move(next);
  data = std::move(page_data);
  _build();
}

ImportColumn::HeaderFacts ImportColumn::header_facts() const {
  static const Json no_fetch = Json::object();
  HeaderFacts f;
  const Json& stored_fetch = field(feed, "fetch");
  const Json& fetch = stored_fetch.is_object() ? stored_fetch : no_fetch;
  f.held = held();
  // The address is a credential: only whether there is one is read.
  const Json& url = field(feed, "url");
  f.no_address = !url.is_string() || url.get_ref<const std::string&>().empty();
  f.asks_address = f.no_address && !f.held;
  const Json& stored_error = field(fetch, "error");
  f.failed = f.asks_address || (stored_error.is_string() && !stored_error.get_ref<const std::string&>().empty());
  if (f.failed) f.failure = f.asks_address ? kNeedsAddress : text(fetch, "error");
  f.fetched_at = imports_view::_read_date(field(fetch, "fetched_at"));
  return f;
}

const QString& ImportColumn::synced_text() {
  // Its finest step is a minute: within one second it reads the same.
  const auto second = std::chrono::floor<std::chrono::seconds>(timefmt::now_instant());
  if (!synced_text_ || synced_second_ != second) {
    synced_text_ = imports_view::synced_text_at(facts_.fetched_at);
    synced_second_ = second;
  }
  return *synced_text_;
}

void ImportColumn::refresh_header(bool restyle) {
  const theme::ThemeTokens& t = theme::current_tokens();
  // The record changes only with a draw: the tick reads what the last draw or restyle found in
  // it, and a restyle reads it again only when it differs from the one read then.
  const bool same_record = restyle && header_look_ && header_look_->record == feed;
  if (!facts_read_ || (restyle && !same_record)) {
    facts_ = header_facts();
    facts_read_ = true;
    synced_text_.reset();
  }
  const HeaderFacts& f = facts_;
  const bool busy = _view.controller().busy(feed_id);
  const int waiting = press_cooldown::cooldown_left(sync_key_);

  set_enabled(sync_button, !busy && waiting == 0 && !f.no_address && !f.held);
  if (!sync_shown_ || sync_shown_->first != busy || sync_shown_->second != waiting) {
    set_text(sync_button, busy           ? QStringLiteral("Syncing\u2026")
                          : waiting > 0 ? sync_again(waiting)
                                        : QStringLiteral("Sync"));
    sync_shown_ = std::pair{busy, waiting};
  }
  set_text(status, busy ? QStringLiteral("Downloading\u2026") : synced_text());
  set_shown(error, f.failed && !busy && !f.held);
  set_shown(sync_holder, !f.held);
  set_shown(target_holder, !f.held);
  set_shown(scroll, !f.held);
  set_shown(held_panel, f.held);
  if (!restyle) return;

  // The rest follows the record's texts and the theme only: unchanged, nothing is touched.
  imports_view::StyleKey style = imports_view::_style_key();
  if (same_record && header_look_->style == style) return;
  header_look_ = HeaderLook{std::move(style), feed};
  const bool is_held = f.held, failed = f.failed, no_address = f.no_address;

  const QString shown_name = text(feed, "name");
  const QString shown_host = text(feed, "host");
  set_text(name, !shown_name.isEmpty()   ? shown_name
                 : !shown_host.isEmpty() ? shown_host
                                         : QStringLiteral("Calendar"));
  set_tooltip(name, plain::plain_tooltip(shown_name));
  widgets::set_style_sheet(name, sheet(t.text, 17, 700));
  set_text(host, shown_host);
  widgets::set_style_sheet(host, sheet(t.text_muted, 12));
  widgets::set_style_sheet(status, sheet(t.text_muted, 12));
  if (failed) {
    set_text(error, no_address ? f.failure : QStringLiteral("Last sync failed. ") + f.failure);
    widgets::set_style_sheet(error, sheet(t.danger, 12, 600));
  }
  if (is_held) {
    widgets::set_style_sheet(held_title, sheet(t.danger, 14, 700));
    QString reason = text(feed, "held_reason");
    if (reason.isEmpty()) reason = QString::fromUtf8(imports::HELD_FALLBACK.data(), imports::HELD_FALLBACK.size());
    set_text(held_reason, imports_view::breakable(reason));
    widgets::set_style_sheet(held_reason, sheet(t.text, 13));
    widgets::set_style_sheet(held_note, sheet(t.text_muted, 12));
  }
  widgets::set_style_sheet(target_caption, sheet(t.text_muted, 12, 600));
}
