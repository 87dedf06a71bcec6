/*
 * Stacks a heading, two wrapped texts and a button in a glass card, all in the constructor, and
 * passes each click of the button to the callback supplied by the creator.
 */
#include "views/imports/add_calendar_column.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/imports_texts.h"
#include "shell/guarded_connect.h"
#include "widgets/plain.h"

namespace {

GlassCardOptions card_options() {
  GlassCardOptions o;
  o.object_name = QStringLiteral("AddCalendarColumn");
  o.margins = QMargins(22, 22, 22, 22);
  o.radius = AddCalendarColumn::RADIUS;
  return o;
}

}  // namespace

AddCalendarColumn::AddCalendarColumn(std::function<void()> add_calendar, bool first, QWidget* parent)
    : GlassCard(parent, card_options()) {
  setMinimumWidth(MIN_WIDTH);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  const theme::ThemeTokens& t = theme::current_tokens();
  QVBoxLayout* b = body();
  b->setSpacing(10);
  // Shares the spare height 1:2 with the stretch added last, so the group sits above the middle:
  // 300 px left over gives 100 above and 200 below.
  b->addStretch(1);
  b->addWidget(plain::label(first ? QStringLiteral("Add calendar") : QStringLiteral("Add another calendar"),
                            {.size = 17, .weight = 700}));
  b->addWidget(plain::label(QStringLiteral("Bring assignments in from Canvas, or any calendar feed. Each one can "
                                           "become a task, and follows the calendar's changes until you change it "
                                           "yourself."),
                            {.size = 13, .color = t.text_muted, .wrap = true}));
  b->addWidget(plain::label(imports_view::WHERE_IS_THE_LINK, {.size = 12, .color = t.text_dim, .wrap = true}));
  add_button_ = new QPushButton(QStringLiteral("Add calendar…"));
  add_button_->setObjectName(QStringLiteral("primary"));
  add_button_->setCursor(Qt::PointingHandCursor);
  // The callback is moved into the slot's own capture, as no member keeps it; `add_calendar` is
  // spent for the rest of the constructor.
  guarded::guarded_connect(add_button_, &QPushButton::clicked, this, [add_calendar = std::move(add_calendar)] {
    // Calling an empty std::function would throw, so without a callback a click does nothing.
    if (add_calendar) add_calendar();
  });
  // The alignment keeps the button at its own width; without it the layout would stretch it across
  // the column.
  b->addWidget(add_button_, 0, Qt::AlignLeft);
  b->addStretch(2);
}
