// The duration field and the time-of-day box in form cards, as the dialogs hold them: at rest,
// at a bound, disabled, and while a length or a time is being typed, in every theme.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/screenshots/screenshot_states.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/time_field.h"
#include "widgets/forms/time_of_day_box.h"

namespace shots {

namespace {

// Text typed over the shown value, not yet committed. Focus needs an active window, so it is
// given once the sheet is up; gaining it selects the text, and the caret after the text is what
// typing looks like.
void typing(QWidget* sheet, QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setModified(true);
  QPointer<QLineEdit> held = box;
  QTimer::singleShot(0, sheet, [sheet, held] {
    sheet->activateWindow();
    if (held) held->setFocus(Qt::OtherFocusReason);
  });
  QTimer::singleShot(30, sheet, [held] {
    if (held) held->deselect();
  });
}

QWidget* sheet() {
  auto* w = new Backdrop;
  w->resize(520, 512);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);

  column->addWidget(fields::section_caption(QStringLiteral("Length")));
  auto* lengths = new FormCard;
  lengths->add_row(QStringLiteral("Effort"), new TimeField(90, QStringLiteral("Effort")));
  lengths->add_row(QStringLiteral("Shortest"), new TimeField(1), {.caption = QStringLiteral("Less time is off")});
  auto* off = new TimeField(45);
  off->setEnabled(false);
  lengths->add_row(QStringLiteral("Disabled"), off);
  auto* typed = new TimeField(30, QStringLiteral("Total effort"), true);
  lengths->add_row(QStringLiteral("Total effort"), typed, {.caption = QStringLiteral("Typing a length")});
  column->addWidget(lengths);

  column->addSpacing(8);
  column->addWidget(fields::section_caption(QStringLiteral("Due time")));
  auto* times = new FormCard;
  times->add_row(QStringLiteral("Time"), new TimeOfDayEdit(QTime(15, 30)));
  auto* empty = new TimeOfDayEdit(QTime(9, 0));
  times->add_row(QStringLiteral("Emptied"), empty, {.caption = QStringLiteral("The placeholder shows")});
  empty->setText(QString());
  empty->setModified(true);
  auto* time = new TimeOfDayEdit(QTime(18, 0));
  times->add_row(QStringLiteral("Typing"), time);
  time->setText(QStringLiteral("3.30p"));
  time->setModified(true);
  column->addWidget(times);
  column->addStretch();

  typing(w, typed->edit(), QStringLiteral("1h 3"));
  return w;
}

}  // namespace

void add_time_field_states(Registry& states) { states.push_back({QStringLiteral("time-fields"), true, sheet}); }

}  // namespace shots
