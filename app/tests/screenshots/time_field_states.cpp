// The duration field and the time-of-day box on a form sheet: at rest, at a bound, disabled,
// and while a length or a time is being typed, in every theme.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/time_field.h"
#include "widgets/time_of_day_box.h"

namespace shots {

namespace {

QLabel* caption(const QString& words) {
  auto* label = new QLabel(words);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; font-size: 12px;").arg(theme::current_tokens().text_muted));
  return label;
}

void add(QVBoxLayout* column, const QString& title, QWidget* field) {
  column->addWidget(caption(title));
  field->setFixedWidth(288);
  column->addWidget(field);
}

// Text typed over the shown value, not yet committed; `focused` takes the keyboard focus once
// the sheet is on screen, so the caret and the focus rim show.
void typing(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setModified(true);
  QTimer::singleShot(0, box, [box] {
    box->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
  });
  // Gaining the focus selects the text; the caret after it is what typing looks like.
  QTimer::singleShot(30, box, [box] { box->deselect(); });
}

QWidget* sheet() {
  auto* w = new Backdrop;
  w->resize(340, 520);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);

  add(column, QStringLiteral("Effort at rest"), new TimeField(90, QStringLiteral("Effort")));
  auto* least = new TimeField(1);
  add(column, QStringLiteral("At the minimum: less time is off"), least);
  auto* off = new TimeField(45);
  off->setEnabled(false);
  add(column, QStringLiteral("Disabled"), off);
  auto* typed = new TimeField(30, QStringLiteral("Total effort"), true);
  add(column, QStringLiteral("Typing a length"), typed);

  column->addSpacing(8);
  add(column, QStringLiteral("Time of day at rest"), new TimeOfDayEdit(QTime(15, 30)));
  auto* empty = new TimeOfDayEdit(QTime(9, 0));
  add(column, QStringLiteral("Emptied: the placeholder"), empty);
  empty->setText(QString());
  empty->setModified(true);
  auto* time = new TimeOfDayEdit(QTime(18, 0));
  add(column, QStringLiteral("Typing a time"), time);
  time->setText(QStringLiteral("3.30p"));
  time->setModified(true);
  typing(typed->edit(), QStringLiteral("1h 3"));
  column->addStretch();
  return w;
}

}  // namespace

void add_time_field_states(Registry& states) { states.push_back({QStringLiteral("time-fields"), true, sheet}); }

}  // namespace shots
