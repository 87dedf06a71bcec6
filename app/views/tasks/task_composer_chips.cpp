// The composer's chips and its due: the chip row rewritten from the fields, the list context,
// the relative days and the due date popup, and the two menu factories every popup is built on.
#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "look/theme.h"
#include "rules/qt_dates.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "views/tasks/composer_chips.h"
#include "views/tasks/task_composer.h"
#include "widgets/controls.h"
#include "widgets/forms/date_popup.h"
#include "widgets/forms/time_of_day_box.h"
#include "widgets/key_focus.h"
#include "widgets/popup_chrome.h"
#include "widgets/popup_menu.h"

using guarded::guarded_connect;

namespace {

constexpr std::array<const char*, 3> RELATIVE_NAMES = {"Today", "Tomorrow", "Day after"};

date::local_days day_of(const timefmt::AwareDateTime& dt) { return date::floor<date::days>(dt.wall); }

QString format(const timefmt::AwareDateTime& dt, const char* pattern) {
  return QString::fromStdString(timefmt::strftime(dt, pattern));
}

}  // namespace

// ---- Chip labels ----------------------------------------------------------------------------

QString TaskComposer::_minutes_label(int minutes) {
  if (minutes < 60) return QString::number(minutes) + QLatin1Char('m');
  const int hours = minutes / 60;
  const int rest = minutes % 60;
  if (rest == 0) return QString::number(hours) + QLatin1Char('h');
  return QStringLiteral("%1h%2").arg(hours).arg(rest, 2, 10, QLatin1Char('0'));
}

bool TaskComposer::_same_day(const timefmt::AwareDateTime& a, const timefmt::AwareDateTime& b) {
  return day_of(a) == day_of(b);
}

void TaskComposer::_refresh_chips() {
  if (!sheet_) return;  // the form fills its chips when it is built
  std::optional<int> match;
  if (due_) {
    const date::local_days today = day_of(timefmt::now_local());
    for (int offset = 0; offset < static_cast<int>(RELATIVE_NAMES.size()) && !match; ++offset)
      if (today + date::days{offset} == day_of(*due_)) match = offset;
  }
  soon_btn_->setText(QString::fromLatin1(RELATIVE_NAMES[match.value_or(0)]));
  soon_btn_->setChecked(match.has_value());

  const bool dated = due_ && !match;
  cal_btn_->setText(dated ? format(*due_, "%b %-d") : QStringLiteral("Date"));
  cal_btn_->setChecked(dated);
  cal_btn_->setToolTip(due_ ? format(*due_, "%a, %b %-d \xc2\xb7 %-I:%M %p") : QString());

  minutes_btn_->setText(_minutes_label(minutes_));
  minutes_btn_->setChecked(true);

  const auto named = std::find_if(genres_.begin(), genres_.end(),
                                  [this](const views::Genre& g) { return genre_id_ && g.id == *genre_id_; });
  list_btn_->setText(named != genres_.end() ? QString::fromStdString(named->name) : QStringLiteral("List"));
  list_btn_->setVisible(!lock_list_ && genres_.size() > 1);

  project_btn_->setChecked(as_project_);
}

// ---- Menus ----------------------------------------------------------------------------------

QMenu* TaskComposer::_opaque_menu() {
  auto* menu = new QMenu(this);
  menu->setProperty(theme::POPUP_PROPERTY, true);
  menu->setStyleSheet(composer::_popup_chrome());
  menu->setAttribute(Qt::WA_StyledBackground);
  menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  menu->setAttribute(Qt::WA_TranslucentBackground);
  return menu;
}

fields::WidgetMenu* TaskComposer::_framed_menu() {
  auto* menu = new fields::WidgetMenu(this);
  fields::prepare_popup_menu(menu);
  return menu;
}

bool TaskComposer::_run_menu(QMenu* menu, QWidget* chip, QVariant* chosen) {
  const QPointer<TaskComposer> self(this);
  const QPointer<QMenu> guard(menu);
  // Opened by keys: the chip wears the keyboard's ring (a click focuses a chip too).
  const QPointer<QWidget> keyed(key_focus::ring_shown(chip) ? chip : nullptr);
  QAction* picked = menu->exec(chip->mapToGlobal(chip->rect().bottomLeft()));
  if (!self) return false;
  // However the popup closed, the typing goes on in the title, its caret where it was; a chip
  // the keyboard opened it from has the keyboard back.
  if (keyed && keyed->isVisible()) keyed->setFocus(Qt::PopupFocusReason);
  else if (expanded_) title_->setFocus(Qt::PopupFocusReason);
  if (chosen && picked) *chosen = picked->data();
  if (guard) guard->deleteLater();
  return true;
}

// ---- Context --------------------------------------------------------------------------------

void TaskComposer::set_context(const std::vector<views::Genre>& genres, const std::optional<std::string>& genre_id,
                               bool lock_list) {
  genres_ = genres;
  lock_list_ = lock_list;
  if (genre_id && !genre_id->empty()) {
    genre_id_ = genre_id;  // kept even when not offered: the owner knows its list
  } else {
    const bool offered = genre_id_ && std::any_of(genres_.begin(), genres_.end(),
                                                  [this](const views::Genre& g) { return g.id == *genre_id_; });
    if (!offered) genre_id_ = genres_.empty() ? std::nullopt : std::optional<std::string>(genres_.front().id);
  }
  _refresh_chips();
}

// ---- Due ------------------------------------------------------------------------------------

void TaskComposer::set_day(const views::Day& day) {
  const auto [hour, minute] = prefs::current_due_time();
  due_ = timefmt::local_at(day, hour, minute);
  _refresh_chips();
}

void TaskComposer::_set_relative(int days) {
  const auto [hour, minute] = prefs::current_due_time();
  const date::year_month_day day{day_of(timefmt::now_local()) + date::days{days}};
  due_ = timefmt::local_at(day, hour, minute);
  _refresh_chips();
}

void TaskComposer::_pick_datetime() {
  _ensure_sheet();
  if (!_run_menu(_date_popup(), cal_btn_)) return;
  _refresh_chips();  // a dismissed popup leaves the chip as the due says, not as the click flipped it
}

QMenu* TaskComposer::_date_popup() {
  fields::WidgetMenu* menu = _framed_menu();
  menu->setMinimumWidth(340);

  auto* holder = new QFrame;
  holder->setObjectName(QStringLiteral("OpaquePopup"));
  holder->setAttribute(Qt::WA_StyledBackground);
  holder->setAutoFillBackground(false);
  auto* box = new QVBoxLayout(holder);
  box->setContentsMargins(14, 14, 14, 14);
  box->setSpacing(12);

  auto* heading = new QLabel(QStringLiteral("Choose due date"));
  heading->setTextFormat(Qt::PlainText);
  heading->setStyleSheet(QStringLiteral("color: ") + theme::colors().TEXT +
                         QStringLiteral("; font-size: 14px; font-weight: 700;"));
  box->addWidget(heading);

  QTime shown;
  if (due_) {
    const date::hh_mm_ss clock{due_->wall - day_of(*due_)};
    shown = QTime(static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  } else {
    const auto [hour, minute] = prefs::current_due_time();
    shown = QTime(hour, minute);
  }
  // Today is the injected clock's, as everywhere else in the composer.
  const QDate day = due_ ? qt_dates::to_qdate(date::year_month_day{day_of(*due_)}) : qt_dates::today();
  const fields::DateParts parts =
      fields::add_date_parts(menu, box, day, {.calendar_size = QSize(0, 250), .time = shown, .chip_height = 34});

  auto* save = new QPushButton(QStringLiteral("Save date"));
  save->setObjectName(QStringLiteral("primary"));
  save->setMinimumHeight(40);
  box->addWidget(save);

  fields::hold_in(menu, holder);
  holder->setStyleSheet(composer::_popup_chrome());

  // The box's time() first takes in text typed and not yet confirmed ("3pm" without Return).
  const auto store = [this, parts, menu] {
    const QDate picked = parts.calendar->selectedDate();
    const QTime time = parts.time_box->time();
    const date::year_month_day day{date::year{picked.year()}, date::month{static_cast<unsigned>(picked.month())},
                                   date::day{static_cast<unsigned>(picked.day())}};
    due_ = timefmt::local_at(day, time.hour(), time.minute());
    _refresh_chips();
    menu->close();
  };
  guarded_connect(save, &QAbstractButton::clicked, this, store);
  fields::store_on_return(menu, parts, store);
  return menu;
}
