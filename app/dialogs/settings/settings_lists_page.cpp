// The sheet's Tasks & lists page: the task defaults, the reminder switch, the way to the calendar
// imports, and one row per list (colour, name, shown on All Tasks, counted in week time). Every
// change leaves as a signal; the page keeps only its own copies of what it sent.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "dialogs/settings/settings_dialog.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/default_combos.h"
#include "widgets/forms/round_combo.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/color_popover.h"
#include "widgets/settings/list_row.h"
#include "widgets/switch.h"

namespace settings_dialog {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Adds the id when the chip went off, takes it away when it came on.
void note_chip(std::set<std::string>& left_out, const std::string& id, bool on) {
  // The sets name the lists left out, so a chip that is on means its id is absent. Erasing an
  // absent id or inserting one already there changes nothing, so a repeated toggle does no harm.
  if (on) {
    left_out.erase(id);
  } else {
    left_out.insert(id);
  }
}

}  // namespace

// Fills the page from the top down and returns the scroll area that wraps it, not the page itself.
// Each control gets its starting value before its signal is connected, so building the page sends
// no change to the window.
QWidget* SettingsDialog::_build_lists(const SettingsOptions& options) {
  auto [page, layout] = _page();
  page->setObjectName(QStringLiteral("settingsBody"));
  // Built inside the sheet: a widget takes its style as it joins, once, instead of again with
  // every container that joins after it.
  QScrollArea* scroll = _scroll_page(page);
  scroll->setParent(_pages);

  length_combo = default_combos::length_combo(options.default_minutes);
  guarded::guarded_connect(length_combo, &QComboBox::currentIndexChanged, this,
                           [this](int) { emit default_minutes_changed(length_combo->currentData().toInt()); });
  layout->addWidget(_caption(QStringLiteral("Tasks")));
  push_combo = new RoundCombo();
  for (int days : prefs::PUSH_CHOICES) push_combo->addItem(QString::fromStdString(prefs::push_label(days)), days);
  // findData gives -1 for a number of days that is not among the choices, and max turns that into
  // 0, so the first choice shows instead of an empty box.
  push_combo->setCurrentIndex(std::max(0, push_combo->findData(options.push_days)));
  guarded::guarded_connect(push_combo, &QComboBox::currentIndexChanged, this,
                           [this](int) { emit push_days_changed(push_combo->currentData().toInt()); });
  due_time_combo = default_combos::due_time_combo(options.due_time);
  guarded::guarded_connect(due_time_combo, &QComboBox::currentIndexChanged, this, [this](int) {
    // The entry's data holds hour and minute as one value; the signal takes them as two numbers.
    const auto time = due_time_combo->currentData().value<default_combos::HourMinute>();
    emit due_time_changed(time.hour, time.minute);
  });
  week_start_combo = new RoundCombo();
  week_start_combo->addItem(QStringLiteral("Sunday"), QStringLiteral("sun"));
  week_start_combo->addItem(QStringLiteral("Monday"), QStringLiteral("mon"));
  // Only the start of the stored text is compared, as it may hold more than the day. Whatever does
  // not begin with "sun" shows as Monday, and 0 and 1 follow the order in which the two entries
  // were added.
  week_start_combo->setCurrentIndex(_week_start.starts_with("sun") ? 0 : 1);
  guarded::guarded_connect(week_start_combo, &QComboBox::currentIndexChanged, this,
                           [this](int index) { _on_week_start(index); });
  // Called once all four dropdowns have their entries, so that their contents can count towards
  // the shared width.
  default_combos::same_width({length_combo, due_time_combo, push_combo, week_start_combo});
  layout->addWidget(_group({_row(QStringLiteral("Default planned time"), length_combo, {.synced = true}),
                            _row(QStringLiteral("Default due time"), due_time_combo, {.synced = true}),
                            _row(QStringLiteral("Push moves a task by"), push_combo, {.synced = true}),
                            _row(QStringLiteral("Week starts on"), week_start_combo, {.synced = true})}, page));
  layout->addSpacing(8);

  notifications_switch = new ToggleSwitch(nullptr, options.desktop_notifications);
  guarded::guarded_connect(notifications_switch, &ToggleSwitch::toggled, this,
                           [this](bool on) { emit desktop_notifications_changed(on); });
  layout->addWidget(_caption(QStringLiteral("Notifications")));
  layout->addWidget(_group({_row(QStringLiteral("Due date reminders"), notifications_switch)}, page));
  layout->addSpacing(8);

  imports_button = new QPushButton(QStringLiteral("Open"));
  imports_button->setCursor(Qt::PointingHandCursor);
  guarded::guarded_connect(imports_button, &QPushButton::clicked, this, [this] { emit imports_requested(); });
  layout->addWidget(_caption(QStringLiteral("Calendar imports")));
  layout->addWidget(_group({_row(QStringLiteral("Calendar imports"), imports_button)}, page));
  layout->addSpacing(8);

  layout->addWidget(_caption(QStringLiteral("Lists"), true));
  // With no lists a single note stands in place of the group, so no empty frame is drawn.
  if (options.genres.empty()) {
    auto* note = new QLabel(QStringLiteral("Your lists will show here."));
    note->setObjectName(QStringLiteral("settingsNote"));
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
  } else {
    std::vector<QWidget*> rows;
    rows.reserve(options.genres.size());
    for (const models::Genre& genre : options.genres) {
      // The sheet's own copy: the caller's records are never touched.
      rows.push_back(_list_row(std::make_shared<models::Genre>(genre)));
    }
    layout->addWidget(_group(rows, page));
  }
  layout->addStretch(1);
  return scroll;
}

void SettingsDialog::_on_week_start(int) {
  // The index is not needed, since the chosen entry's data says "sun" or "mon". The old value goes
  // in along with the new day, and the result is stored before the signal, so a slot that reads
  // the sheet finds the new week start.
  _week_start = prefs::week_start_with_day(_week_start, week_start_combo->currentData().toString().toStdString());
  emit week_start_changed(q(_week_start));
}

// Makes one row and ties its name field, colour dot and two chips to the window's signals. The
// chips start on when the id is in neither set of left-out lists. The row shares the record with
// this sheet, so the handlers read the id, name and colour from row->genre at the time they run,
// not as they were when the row was made.
list_row::ListRow* SettingsDialog::_list_row(std::shared_ptr<models::Genre> genre) {
  const std::string& id = genre->id;
  auto* row = new list_row::ListRow(genre, !_hidden.count(id), !_week_excluded.count(id));
  _list_rows.push_back(row);
  // The row is each handler's context: its handlers go when it goes.
  guarded::guarded_connect(row->name, &QLineEdit::editingFinished, row, [this, row] {
    const QString text = row->name->text().trimmed();
    // editingFinished also comes when the field merely loses focus, so a name that is the same
    // after trimming must stop here or each visit to the field would report a change. An empty
    // name is not sent either.
    if (text.isEmpty() || text == q(row->genre->name)) return;
    emit genre_changed(q(row->genre->id), {{QStringLiteral("name"), text}});
    row->genre->name = text.toStdString();
    row->retitle();
  });
  guarded::guarded_connect(row->dot, &ColorDot::clicked, row, [this, row] { open_color_popover(row); });
  guarded::guarded_connect(row->board_chip, &list_row::ListChip::toggled, row, [this, row](bool on) {
    // The set changes before the signal goes out, so a slot that calls hidden_board_lists()
    // already gets the new state.
    note_chip(_hidden, row->genre->id, on);
    emit board_visibility_changed(q(row->genre->id), on);
  });
  guarded::guarded_connect(row->week_chip, &list_row::ListChip::toggled, row, [this, row](bool on) {
    note_chip(_week_excluded, row->genre->id, on);
    emit week_count_changed(q(row->genre->id), on);
  });
  return row;
}

// Opens a colour card under the row's dot, starting from the row's present colour. The sheet is
// the card's parent, but the row is the context of the picked handler, so a pick can no longer
// reach a row that has been deleted.
color_popover::ColorPopover* SettingsDialog::open_color_popover(list_row::ListRow* row) {
  auto* card = new color_popover::ColorPopover(q(row->genre->color), this);
  guarded::guarded_connect(card, &color_popover::ColorPopover::picked, row, [this, row](const QString& colour) {
    // Case is ignored because the same hex colour can be written both ways: "#FFAA00" picked over
    // "#ffaa00" is no change and sends nothing.
    if (colour.compare(q(row->genre->color), Qt::CaseInsensitive) == 0) return;
    // The record and the row's own look are updated before the signal, so a slot finds both
    // already in the new colour.
    row->genre->color = colour.toStdString();
    row->set_colour(colour);
    emit genre_changed(q(row->genre->id), {{QStringLiteral("color"), colour}});
  });
  _color_popover = card;
  card->show_under(row->dot);
  return card;
}

// Returns a fresh copy, so the caller may keep or change it without touching the sheet's set.
std::vector<std::string> SettingsDialog::hidden_board_lists() const {
  // The set's byte order is the code point order of the UTF-8 ids.
  return {_hidden.begin(), _hidden.end()};
}

}  // namespace settings_dialog
