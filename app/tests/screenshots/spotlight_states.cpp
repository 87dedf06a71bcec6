// The quick-search overlay's painted parts laid out as a gallery on its glass panel: pills at
// rest and mid-roll, the chip, action and task rows (one done) with the highlight mid-glide,
// the search line with its ghost, the lens and both key sets.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "widgets/spotlight_motion.h"
#include "widgets/spotlight_parts.h"

namespace shots {

namespace {

QLabel* caption(const QString& words) {
  auto* label = new QLabel(words);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; font-size: 12px;").arg(theme::current_tokens().text_muted));
  return label;
}

// Stops a part's own motion so the picture holds the frame set by hand.
void hold(const QPointer<QVariantAnimation>& animation) { spotlight::_stop(animation); }

QWidget* gallery(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(720, 760);
  auto* panel = new spotlight::GlassPanel(w);
  panel->setAttribute(Qt::WA_TranslucentBackground);
  panel->setGeometry(40, 30, 640, 700);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(18, 16, 18, 16);
  col->setSpacing(10);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  top->addWidget(new spotlight::Lens, 0, Qt::AlignVCenter);
  auto* chip = new spotlight::ModeChip;
  chip->show_text(QStringLiteral("New"));
  hold(chip->pop_animation());
  chip->_tick(1.0);
  top->addWidget(chip, 0, Qt::AlignVCenter);
  auto* line = new spotlight::SearchLine;
  line->setFixedHeight(36);
  line->setText(QStringLiteral("Se"));
  line->ghost = QStringLiteral("arch");
  top->addWidget(line, 1);
  col->addLayout(top);

  col->addWidget(caption(QStringLiteral("Pills at rest, then mid-roll (right, up), then off")));
  auto* pills = new QHBoxLayout;
  pills->setSpacing(8);
  auto* list_pill = new spotlight::ValuePill;
  list_pill->set_value(QStringLiteral("Work"), {.color = QStringLiteral("#81C784")});
  auto* time_pill = new spotlight::ValuePill;
  time_pill->set_value(QStringLiteral("45m"));
  auto* rolling = new spotlight::ValuePill;
  rolling->set_value(QStringLiteral("Home"), {.color = QStringLiteral("#F06292")});
  rolling->set_value(QStringLiteral("Reading"), {.color = QStringLiteral("#4A9FFF"), .direction = {1, 0}});
  hold(rolling->roll_animation());
  rolling->_tick(0.45);
  auto* rising = new spotlight::ValuePill;
  rising->set_value(QStringLiteral("1h"));
  rising->set_value(QStringLiteral("1h 15m"), {.direction = {0, 1}});
  hold(rising->roll_animation());
  rising->_tick(0.5);
  auto* off = new spotlight::ValuePill;
  off->set_value(QStringLiteral("Hidden"), {.label = QStringLiteral("Completed"), .on = false});
  for (auto* p : {list_pill, time_pill, rolling, rising, off}) pills->addWidget(p);
  pills->addStretch();
  col->addLayout(pills);

  auto* keys_row = new QHBoxLayout;
  auto* adding = new spotlight::KeysHint;
  adding->set_keys({{"\u2191\u2193", "time"}, {"\u2190\u2192", "list"}, {"\u21A9", "add"}});
  auto* searching = new spotlight::KeysHint;
  searching->set_keys({{"\u2190\u2192", "completed"}, {"\u21A9", "open"}});
  keys_row->addWidget(adding);
  keys_row->addStretch();
  keys_row->addWidget(searching);
  col->addLayout(keys_row);

  col->addWidget(caption(QStringLiteral("Actions")));
  auto* actions = new spotlight::RowList;
  actions->set_rows({{"New", "Add a task", std::nullopt, false, "+"}, {"Search", "Find any task", std::nullopt, false, "lens"}});
  hold(actions->fade_animation());
  actions->_fade_to(1.0);
  col->addWidget(actions);

  col->addWidget(caption(QStringLiteral("Tasks found, the highlight mid-glide")));
  auto* found = new spotlight::RowList;
  found->set_rows({
      {"Buy milk and bread on the way home", "Home \u00B7 Today, 6:00 PM \u00B7 15m", "#F06292"},
      {"Write the quarterly report", "Work \u00B7 Tomorrow \u00B7 2h", "#81C784"},
      {"Call the venue about dates", "Work \u00B7 Done \u00B7 30m", "#81C784", true},
      {"A title with\ttabs and\nline breaks that goes on far too long to fit on its row at all", "", "#4A9FFF"},
  });
  hold(found->fade_animation());
  found->_fade_to(1.0);
  found->_glide(1.5);
  col->addWidget(found);
  col->addStretch();
  return w;
}

}  // namespace

void add_spotlight_states(Registry& states) {
  states.push_back({QStringLiteral("spotlight-parts-glass"), false, [] { return gallery(true); }});
  states.push_back({QStringLiteral("spotlight-parts-minimal"), false, [] { return gallery(false); }});
}

}  // namespace shots
