// The form fields: a caption over a card of steppers and a segmented choice, one field focused
// and one disabled, in each look.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/screenshots/screenshot_states.h"
#include "tests/support/tab_focus.h"
#include "widgets/forms/form_card.h"
#include "widgets/forms/segmented.h"
#include "widgets/forms/stepper.h"

namespace shots {

namespace {

const std::pair<QString, QString> DAYS{QStringLiteral("day"), QStringLiteral("days")};

QWidget* sheet(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(560, 430);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);

  column->addWidget(fields::section_caption(QStringLiteral("Plan")));
  auto* card = new FormCard;
  auto* days = new Stepper(1, 30, {.unit = DAYS, .value = 3});
  card->add_row(QStringLiteral("Spread over"), days);
  card->add_row(QStringLiteral("Hours per day"),
                new Stepper(0.25, 12, {.step = 0.25, .decimals = 2, .suffix = QStringLiteral(" h"), .value = 0.5}),
                {.caption = QStringLiteral("In quarter-hour steps")});
  auto* rest = new Stepper(0, 7, {.unit = DAYS, .value = 0});
  rest->setEnabled(false);
  card->add_row(QStringLiteral("Rest days"), rest);
  card->add_row(QStringLiteral("Schedule"),
                new fields::Segmented({{QStringLiteral("Finish on due date"), QStringLiteral("end")},
                                       {QStringLiteral("Start today"), QStringLiteral("now")}}),
                {.control_width = 300});
  column->addWidget(card);
  column->addStretch();

  // Focus needs an active window, so it is given once the sheet is up.
  QPointer<QDoubleSpinBox> spin = days->spin();
  QTimer::singleShot(0, w, [w, spin] {
    w->activateWindow();
    if (spin) app_testing::focus_by_tab(spin);
  });
  return w;
}

}  // namespace

void add_form_field_states(Registry& states) {
  states.push_back({QStringLiteral("form-fields-tahoe"), false, [] { return sheet(true); }});
  states.push_back({QStringLiteral("form-fields-minimal"), false, [] { return sheet(false); }});
}

}  // namespace shots
