/*
 * Builds the small popup that shows one task's title, time and notes, and puts it next to the chip
 * it was opened from. The constructor copies what it needs from the chip and fills the labels
 * once, so later changes to the task do not reach an open popup. show_under then sizes, places and
 * shows it. Either button closes the popup first and then passes the request on through
 * TaskChip::send.
 */
#include "views/calendar/task_peek.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "widgets/sheet_paint.h"

namespace calendar_view {

namespace {

const QString DOT = QStringLiteral(" \u00B7 ");

}  // namespace

QString peek_when(const CalendarItem& item) {
  QString when = QStringLiteral("No date");
  // A missing due_at and one that iso_date cannot read both end as "No date". The day number is
  // added apart from strftime because %d would pad it: the 5th reads "Mar 5", not "Mar 05".
  if (const auto day = item.due_at ? iso_date(*item.due_at) : std::nullopt)
    when = QString::fromStdString(timefmt::strftime(*day, "%a, %b")) + QLatin1Char(' ') +
           QString::number(static_cast<unsigned>(day->day())) + DOT + time_label(item);
  QString text = when + DOT + QString::fromStdString(timefmt::format_minutes_chip(item.minutes));
  QString session = session_label(item);
  if (!session.isEmpty()) {
    // The label now follows a comma mid-sentence, hence the small first letter; the isEmpty test
    // above is what makes index 0 valid.
    session[0] = session[0].toLower();
    text += QStringLiteral(" \u00B7 Project work, ") + session;
  }
  return text;
}

// Prefers 6 px below the chip, left edges aligned. With an area of 1920x1080 at the origin and a
// 300x200 popup, a chip at left 1800 gives x = 1919 - 300 - 8 = 1611. A 30 px high chip at top
// 1000 would put the popup's end at 1236, past 1079, so it flips above to y = 794.
QPoint peek_position(const QRect& chip, const QSize& size, const std::optional<QRect>& area) {
  QPoint at(chip.left(), chip.top() + chip.height() + 6);
  if (!area) return at;
  at.setX(std::min(at.x(), area->right() - size.width() - 8));
  if (at.y() + size.height() > area->bottom()) at.setY(chip.top() - size.height() - 6);
  return at;
}

}  // namespace calendar_view

// The chip must not be null: its relay, id and completed state are read before the body runs.
TaskPeek::TaskPeek(TaskChip* chip, const QString& notes, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      chip_(chip),
      relay_(chip->relay()),
      task_id_(chip->task_id()),
      done_(chip->item().completed) {
  setObjectName(QStringLiteral("taskPeek"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  sheet::make_solid(this, theme::corner(16));
  setFixedWidth(WIDTH);
  const calendar_view::CalendarItem& item = chip->item();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  title_ = new QLabel(QString::fromStdString(item.title), this);
  // Without this QLabel would guess the format and render a title holding tags as rich text.
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setObjectName(QStringLiteral("peekTitle"));
  column->addWidget(title_);
  when_ = new QLabel(calendar_view::peek_when(item), this);
  when_->setTextFormat(Qt::PlainText);
  when_->setObjectName(QStringLiteral("peekWhen"));
  // The property selector in _style matches on this, so it is set before the style sheet is
  // applied.
  when_->setProperty("overdue", item.overdue);
  column->addWidget(when_);
  // Notes of nothing but whitespace count as none.
  const QString trimmed = notes.trimmed();
  notes_ = new QLabel(trimmed.isEmpty() ? QStringLiteral("No notes") : trimmed, this);
  notes_->setTextFormat(Qt::PlainText);
  notes_->setWordWrap(true);
  notes_->setObjectName(trimmed.isEmpty() ? QStringLiteral("peekEmpty") : QStringLiteral("peekNotes"));
  notes_->setMaximumHeight(NOTES_MAX_HEIGHT);
  column->addWidget(notes_);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  done_button_ = new QPushButton(done_ ? QStringLiteral("Mark not done") : QStringLiteral("Mark done"), this);
  edit_button_ = new QPushButton(QStringLiteral("Edit\u2026"), this);
  for (QPushButton* b : {done_button_, edit_button_}) {
    b->setCursor(Qt::PointingHandCursor);
    row->addWidget(b);
  }
  row->addStretch(1);
  column->addLayout(row);

  // Closed first: the answer may rebuild the page that made the chip.
  guarded::guarded_connect(done_button_, &QPushButton::clicked, this, [this] {
    // Everything send needs is copied to locals, since close() leads to this popup's deletion
    // through WA_DeleteOnClose.
    const QPointer<TaskChip> chip_now = chip_;
    const QPointer<CardRelay> relay = relay_;
    const QString id = task_id_;
    // The opposite of the state when the popup opened, matching the button's text.
    const bool wanted = !done_;
    close();
    TaskChip::send(chip_now, relay, TaskChip::Request::Toggle, id, wanted);
  });
  guarded::guarded_connect(edit_button_, &QPushButton::clicked, this, [this] {
    const QPointer<TaskChip> chip_now = chip_;
    const QPointer<CardRelay> relay = relay_;
    const QString id = task_id_;
    close();
    TaskChip::send(chip_now, relay, TaskChip::Request::Edit, id);
  });
  _style();
}

void TaskPeek::_style() {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QString rule = QStringLiteral("%1 { color: %2; %3 }\n");
  setStyleSheet(
      rule.arg(QStringLiteral("QLabel#peekTitle"), t.text,
               QStringLiteral("font-size: 14px; font-weight: 700; background: transparent;")) +
      rule.arg(QStringLiteral("QLabel#peekWhen"), t.text_muted, QStringLiteral("font-size: 12px; background: transparent;")) +
      rule.arg(QStringLiteral("QLabel#peekWhen[overdue=\"true\"]"), t.danger, QString()) +
      rule.arg(QStringLiteral("QLabel#peekNotes"), t.text, QStringLiteral("font-size: 12px; background: transparent;")) +
      rule.arg(QStringLiteral("QLabel#peekEmpty"), t.text_dim,
               QStringLiteral("font-size: 12px; font-style: italic; background: transparent;")));
}

void TaskPeek::show_under(QWidget* chip) {
  // The position depends on the popup's final size, so the layout is settled before size() is
  // read.
  adjustSize();
  const QRect global(chip->mapToGlobal(QPoint(0, 0)), chip->size());
  std::optional<QRect> area;
  if (QScreen* screen = chip->screen()) area = screen->availableGeometry();
  move(calendar_view::peek_position(global, size(), area));
  show();
}
