// The painted basic controls: a gallery of every control in its states, in each look, and the
// composer's chip row in every theme.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/check.h"
#include "widgets/controls.h"
#include "widgets/switch.h"
#include "widgets/sync_tag.h"

namespace shots {

namespace {

// The line joins the column before it is filled, so widgets added to it later get the column's
// widget as their parent. The caller adds the controls and the closing stretch.
QHBoxLayout* row(QVBoxLayout* column, const QString& title) {
  column->addWidget(caption(title));
  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  column->addLayout(line);
  return line;
}

// The chip starts without a parent; the layout it is added to gives it one.
ChipButton* chip(const QString& text, bool checked = false) {
  auto* c = new ChipButton(text);
  c->setChecked(checked);
  return c;
}

// Every state is posed by hand through setters, so the picture does not depend on a real pointer
// or on key presses. The flag goes to the backdrop, and the controls are built the same way for
// both looks.
QWidget* gallery(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(640, 470);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);

  QHBoxLayout* chips = row(column, QStringLiteral("Chips: rest, hover, checked, down, disabled and checked"));
  chips->addWidget(chip(QStringLiteral("Today")));
  auto* hovered = chip(QStringLiteral("Hover"));
  hovered->hover().set(1.0);
  chips->addWidget(hovered);
  chips->addWidget(chip(QStringLiteral("45 min"), true));
  auto* down = chip(QStringLiteral("Down"));
  // setDown() shows the pressed look without emitting pressed() or clicked().
  down->setDown(true);
  chips->addWidget(down);
  auto* off = chip(QStringLiteral("Off"), true);
  off->setEnabled(false);
  chips->addWidget(off);
  // The stretch takes the width left over, so the controls stay together at the left.
  chips->addStretch();

  QHBoxLayout* buttons = row(column, QStringLiteral("Round buttons and chevrons"));
  buttons->addWidget(new RoundIconButton);
  auto* more = new RoundIconButton(QStringLiteral("more"));
  more->hover().set(1.0);
  buttons->addWidget(more);
  auto* pressed = new RoundIconButton;
  pressed->setDown(true);
  buttons->addWidget(pressed);
  buttons->addWidget(new ChevronButton(false));
  auto* open = new ChevronButton(true);
  open->hover().set(1.0);
  buttons->addWidget(open);
  buttons->addStretch();

  column->addWidget(caption(QStringLiteral("Progress: 0, 1, 42, 100 and a list colour")));
  // Both ends of the range, the smallest step above empty, and a value in between.
  for (int v : {0, 1, 42, 100}) {
    auto* bar = new ProgressBar;
    bar->set_value(v);
    column->addWidget(bar);
  }
  auto* listed = new ProgressBar(QStringLiteral("#81C784"));
  listed->set_value(65);
  column->addWidget(listed);

  QHBoxLayout* ticks = row(column, QStringLiteral("Ticks, switches and the sync tag"));
  ticks->addWidget(new CircleCheck);
  auto* today = new CircleCheck;
  today->setChecked(true);
  ticks->addWidget(today);
  auto* done = new CircleCheck;
  // This tick and the one before it are both checked; only this dynamic property sets them apart.
  done->setProperty("done", true);
  done->setChecked(true);
  ticks->addWidget(done);
  ticks->addSpacing(16);
  ticks->addWidget(new ToggleSwitch(nullptr, false));
  ticks->addWidget(new ToggleSwitch(nullptr, true));
  ticks->addSpacing(16);
  ticks->addWidget(new SyncTag);
  ticks->addStretch();

  column->addWidget(caption(QStringLiteral("Flow layout at 300 px")));
  auto* flow_host = new QWidget;
  // Holds the wrapping width still. Without it the column could give the host up to 592 px, the
  // 640 px window less two margins of 24, and the chips would break into lines elsewhere.
  flow_host->setFixedWidth(300);
  auto* flow = new FlowLayout(flow_host, 6, 6);
  for (const char* text : {"Today", "Tomorrow", "Next week", "30 min", "Work", "Reading list", "Project"})
    flow->addWidget(chip(QString::fromLatin1(text)));
  column->addWidget(flow_host);
  column->addStretch();
  return w;
}

// A smaller set than the gallery's, on a plain Backdrop that takes no look flag. Margins of 16 px
// leave 488 × 32 px for the chips and the tag.
QWidget* chip_row() {
  auto* w = new Backdrop;
  w->resize(520, 64);
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(16, 16, 16, 16);
  line->setSpacing(6);
  line->addWidget(chip(QStringLiteral("Today")));
  line->addWidget(chip(QStringLiteral("30 min"), true));
  auto* hovered = chip(QStringLiteral("Work"));
  hovered->hover().set(1.0);
  line->addWidget(hovered);
  line->addWidget(chip(QStringLiteral("Project")));
  auto* off = chip(QStringLiteral("Off"));
  off->setEnabled(false);
  line->addWidget(off);
  line->addWidget(new SyncTag);
  line->addStretch();
  return w;
}

}  // namespace

// The two looks are separate states because gallery() takes the look as an argument, while
// chip_row takes none and is passed as it is. The widgets are built only when a state's function
// is called.
void add_widget_states(Registry& states) {
  states.push_back({QStringLiteral("controls-tahoe"), false, [] { return gallery(true); }});
  states.push_back({QStringLiteral("controls-minimal"), false, [] { return gallery(false); }});
  states.push_back({QStringLiteral("chip-row"), true, chip_row});
}

}  // namespace shots
