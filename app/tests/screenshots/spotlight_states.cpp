// The quick-search overlay's painted parts laid out as a gallery on its glass panel: pills at
// rest and mid-roll, the chip, action and task rows (one done) with the highlight mid-glide,
// the search line with its ghost, the lens and both key sets.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "look/theme.h"
#include "seam/store.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/spotlight/spotlight.h"
#include "widgets/spotlight/spotlight_motion.h"
#include "widgets/spotlight/spotlight_parts.h"
#include "windows/main_window.h"

namespace shots {

namespace {

// Stops a part's own motion so the picture holds the frame set by hand.
void hold(const QPointer<QVariantAnimation>& animation) { spotlight::_stop(animation); }

// Each moving part follows the same order: change it, stop the animation that the change began,
// then set the wanted frame by hand. Stopping before the change would leave the new motion
// running, and its next step would overwrite the frame.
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
  // The ghost is only the rest of the word: "Se" typed and "arch" ghosted read as "Search".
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
  // The first value is there to roll away from; the second call starts the roll, here sideways
  // with {1, 0}. At 0.45 both are caught a little before half-way.
  rolling->set_value(QStringLiteral("Home"), {.color = QStringLiteral("#F06292")});
  rolling->set_value(QStringLiteral("Reading"), {.color = QStringLiteral("#4A9FFF"), .direction = {1, 0}});
  hold(rolling->roll_animation());
  rolling->_tick(0.45);
  auto* rising = new spotlight::ValuePill;
  rising->set_value(QStringLiteral("1h"));
  // The same with {0, 1}, so this one rolls upwards, from "1h" to "1h 15m", and is held at half.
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
  // The `true` on the third row marks it done. The last row has no detail line, and its title
  // carries a tab and a line break besides being too long for the row.
  found->set_rows({
      {"Buy milk and bread on the way home", "Home \u00B7 Today, 6:00 PM \u00B7 15m", "#F06292"},
      {"Write the quarterly report", "Work \u00B7 Tomorrow \u00B7 2h", "#81C784"},
      {"Call the venue about dates", "Work \u00B7 Done \u00B7 30m", "#81C784", true},
      {"A title with\ttabs and\nline breaks that goes on far too long to fit on its row at all", "", "#4A9FFF"},
  });
  hold(found->fade_animation());
  found->_fade_to(1.0);
  // 1.5 is no whole row, so the highlight rests between two of them.
  found->_glide(1.5);
  col->addWidget(found);
  col->addStretch();
  return w;
}

// Tasks the search finds, one of them done.
void add_milk(store::Store& s) {
  // front() needs at least one list in the store; on an empty one it would be undefined.
  const std::string list = s.genres().front().id;
  for (const char* title : {"Buy milk and bread", "Oat milk for the office", "Return the milk crates"}) {
    store::NewTask task;
    task.genre_id = list;
    task.title = title;
    task.minutes = 45;
    const auto made = s.add_task(task);
    // Only the third title starts with "Return", so a search for "milk" has two open tasks and one
    // done to find.
    if (std::string_view(title).starts_with("Return")) s.toggle_complete(made.id, true);
  }
}

// Runs an animation to its end at once.
void finish(const QPointer<QVariantAnimation>& animation) {
  // A null pointer means there is no motion to end. Unlike hold(), which leaves a part at the
  // frame it has reached, this moves it to its last frame.
  if (animation) animation->setCurrentTime(animation->duration());
}

// Every motion of the overlay and its parts at its end, the panel held at `progress`.
void hold_overlay(spotlight::Spotlight& o, double progress) {
  // The opening is stopped, not finished, because the picture may want it half open. The height
  // goes to its end first, so _grow() is applied with the final height in place.
  hold(o._anim);
  finish(o._height_anim);
  o._grow(progress);
  finish(o.list->fade_animation());
  finish(o.list->glide_animation());
  finish(o.chip->pop_animation());
  for (auto* pill : {o.list_pill, o.time_pill, o.done_pill}) {
    finish(pill->roll_animation());
    finish(pill->width_animation());
  }
}

// The window over a used library with the overlay opened by its search command, then `drive`n.
QWidget* overlay_over_window(bool tahoe, double progress, std::function<void(spotlight::Spotlight&)> drive) {
  // The look is shared by the whole application, so the old one is remembered and put back when
  // the window is destroyed. Restoring it on return would be too early, as the window is painted
  // later.
  const bool was = theme::tahoe();
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp);
  auto* w = static_cast<main_window::MainWindow*>(window_over_library(add_milk));
  QObject::connect(w, &QObject::destroyed, [was] {
    theme::set_tahoe(was);
    theme::apply_theme(qApp);
  });
  // Runs on the first turn of the event loop, after the window has been handed to the caller. With
  // `w` as context the call is dropped if the window goes first.
  QTimer::singleShot(0, w, [w, progress, drive = std::move(drive)] {
    w->toggle_search();
    auto* o = dynamic_cast<spotlight::Spotlight*>(w->spotlight());
    if (!o) return;
    // The opening is ended before `drive` types or chooses anything, and hold_overlay() comes last
    // because those steps can start motions of their own.
    o->_finish_open();
    if (drive) drive(*o);
    hold_overlay(*o, progress);
  });
  return w;
}

}  // namespace

void add_spotlight_states(Registry& states) {
  states.push_back({QStringLiteral("spotlight-parts-glass"), false, [] { return gallery(true); }});
  states.push_back({QStringLiteral("spotlight-parts-minimal"), false, [] { return gallery(false); }});
  using Drive = std::function<void(spotlight::Spotlight&)>;
  // `progress` is how far the panel is open, 1.0 being fully. An empty `drive` is skipped, which
  // leaves the overlay as it opened.
  struct Overlay {
    const char* name;
    double progress;
    Drive drive;
  };
  const std::vector<Overlay> overlays = {
      {"spotlight-pick", 1.0, {}},
      {"spotlight-pick-ghost", 1.0, [](spotlight::Spotlight& o) { o.line->setText(QStringLiteral("n")); }},
      {"spotlight-pick-milk", 1.0, [](spotlight::Spotlight& o) { o.line->setText(QStringLiteral("milk")); }},
      {"spotlight-new", 1.0,
       [](spotlight::Spotlight& o) {
         o.line->setText(QStringLiteral("Water the plants"));
         o.choose(spotlight::NEW);
       }},
      {"spotlight-search", 1.0,
       [](spotlight::Spotlight& o) {
         o.line->setText(QStringLiteral("milk"));
         o.choose(spotlight::SEARCH);
         o.toggle_completed();
         // Selected last, since typing, choosing the mode and showing completed tasks can each
         // change the rows.
         o.list->select(1);
       }},
      {"spotlight-half-open", 0.5, {}},
  };
  // As the screen shows it, not a fresh picture: opened on the two actions, painted, then New
  // chosen; the panel glides shorter and its shadow with it.
  State shrunk;
  shrunk.name = QStringLiteral("spotlight-new-after-pick");
  shrunk.per_theme = false;
  shrunk.screen = true;
  shrunk.settle_ms = 2400;
  shrunk.build = [] {
    QWidget* w = overlay_over_window(true, 1.0, {});
    // By now the overlay has long been opened and held by its own zero timer, so the motion that
    // this choice starts runs freely. With settle_ms at 2400, about 1200 ms are left for it before
    // the picture.
    QTimer::singleShot(1200, w, [w] {
      auto* o = dynamic_cast<spotlight::Spotlight*>(static_cast<main_window::MainWindow*>(w)->spotlight());
      if (!o) return;
      o->line->setText(QStringLiteral("Water the plants"));
      o->choose(spotlight::NEW);
    });
    return w;
  };
  states.push_back(std::move(shrunk));
  for (const Overlay& overlay : overlays) {
    // Six overlays in two looks give twelve states. Each builder copies `overlay` and `tahoe`,
    // because the vector is local and gone by the time the builder runs.
    for (const bool tahoe : {true, false}) {
      states.push_back({QString::fromLatin1(overlay.name) + (tahoe ? QStringLiteral("-glass") : QStringLiteral("-minimal")),
                        false, [overlay, tahoe] { return overlay_over_window(tahoe, overlay.progress, overlay.drive); }});
    }
  }
}

}  // namespace shots
