// The onboarding sheet's painted pieces: the look options at points of their loop, checked
// and hovered; the due preview flat and mid-flip; the step dots at rest, travelling and half faded; a
// label and a pill mid-roll; the welcome mark and the finale at points of their runs; the phone
// icon off and on; the finished mark and finale in every theme. Each state shows its widgets,
// then starts their motion and pauses it at its time, so the picture stands still.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "seam/aware_time.h"
#include "widgets/onboarding/day_strip.h"
#include "widgets/onboarding/due_preview.h"
#include "widgets/onboarding/finale.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/onboarding/onboarding_common.h"
#include "widgets/onboarding/onboarding_segmented.h"
#include "widgets/onboarding/roll_text.h"
#include "widgets/onboarding/step_dots.h"
#include "widgets/onboarding/welcome_mark.h"

namespace shots {

namespace {

namespace ob = widgets::onboarding;

// A backdrop that runs `start` once, when it and its children are first shown.
class Stage : public Backdrop {
 public:
  std::function<void()> start;

 protected:
  void showEvent(QShowEvent* event) override {
    Backdrop::showEvent(event);
    if (auto run = std::exchange(start, {})) run();
  }
};

// The animation paused at `ms`.
void hold(QVariantAnimation* animation, int ms) {
  if (!animation) return;
  animation->pause();
  animation->setCurrentTime(ms);
}

// A copy of `widget` as painted now, `factor` times as large with its pixels kept square.
void zoom_into(QLabel* label, QWidget* widget, int factor) {
  const QPixmap shot = widget->grab();
  label->setPixmap(shot.scaled(shot.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// The state's grid: 20 px margins, 24 px between columns.
QGridLayout* grid_on(QWidget* stage, int row_gap) {
  auto* grid = new QGridLayout(stage);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(row_gap);
  return grid;
}

QWidget* dots() {
  auto* stage = new Stage;
  auto* grid = grid_on(stage, 10);
  struct Row {
    const char* words;
    ob::StepDots* dots;
    QLabel* zoom;
  };
  std::vector<Row> rows;
  for (const char* words : {"At rest on step 3", "Moving from step 1 to step 4, 200 ms of 440",
                            "Fading out, 50 ms of 240 (opacity about 0.5)"}) {
    auto* d = new ob::StepDots(7);
    auto* zoom = new QLabel;
    const int row = static_cast<int>(rows.size());
    grid->addWidget(caption(QString::fromUtf8(words)), row * 2, 0, 1, 2);
    grid->addWidget(d, row * 2 + 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(zoom, row * 2 + 1, 1);
    rows.push_back({words, d, zoom});
  }
  rows[0].dots->set_index(2, false);
  stage->start = [rows] {
    rows[1].dots->set_index(3);
    hold(rows[1].dots->move_animation(), 200);
    rows[2].dots->set_index(2, false);
    rows[2].dots->set_shown(false);
    hold(rows[2].dots->fade_animation(), 50);
    for (const Row& r : rows) zoom_into(r.zoom, r.dots, 3);
  };
  return stage;
}

QWidget* rolls() {
  auto* stage = new Stage;
  auto* grid = grid_on(stage, 8);
  struct Roll {
    QWidget* target;
    QLabel* zoom;
    bool up;
    int ms;
    bool pill;
  };
  std::vector<Roll> all;
  int row = 0;
  for (bool pill : {false, true}) {
    for (bool up : {true, false}) {
      for (int ms : {60, 150}) {
        const QString words = QStringLiteral("%1 rolling %2, %3 ms of 300")
                                  .arg(pill ? QStringLiteral("Pill") : QStringLiteral("Label"),
                                       up ? QStringLiteral("up") : QStringLiteral("down"))
                                  .arg(ms);
        grid->addWidget(caption(words), row, 0);
        QWidget* target = nullptr;
        if (pill) {
          auto* push = new QPushButton(QStringLiteral("Push 1 day"));
          push->setFixedSize(110, 24);
          target = push;
        } else {
          auto* label = new QLabel(QStringLiteral("Due Friday, 5:00 PM"));
          label->setTextFormat(Qt::PlainText);
          label->setFixedSize(170, 22);
          target = label;
        }
        auto* zoom = new QLabel;
        grid->addWidget(target, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(zoom, row, 2);
        all.push_back({target, zoom, up, ms, pill});
        ++row;
      }
    }
  }
  stage->start = [all] {
    for (const Roll& r : all) {
      const ob::RollOptions options{.up = r.up, .pill = r.pill};
      if (auto* push = qobject_cast<QPushButton*>(r.target)) ob::roll_text(push, QStringLiteral("Push 1 week"), options);
      else ob::roll_text(static_cast<QLabel*>(r.target), QStringLiteral("Due Friday, 9:30 AM"), options);
      if (ob::Roll* roll = ob::Roll::of(r.target)) hold(roll->animation(), r.ms);
      zoom_into(r.zoom, r.target, 2);
    }
  };
  return stage;
}

// Widgets side by side over their captions, each started and held by `start`.
template <class W>
QWidget* run_points(const std::vector<double>& points, int total_ms, const char* what) {
  auto* stage = new Stage;
  auto* row = new QHBoxLayout(stage);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(20);
  std::vector<W*> widgets;
  for (double p : points) {
    auto* column = new QVBoxLayout;
    auto* w = new W;
    column->addWidget(w, 0, Qt::AlignHCenter);
    column->addWidget(caption(QStringLiteral("%1 at %2 (%3 ms)").arg(QString::fromUtf8(what)).arg(p).arg(p * total_ms)),
                      0, Qt::AlignHCenter);
    row->addLayout(column);
    widgets.push_back(w);
  }
  stage->start = [widgets, points, total_ms] {
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      widgets[i]->play();
      hold(widgets[i]->animation(), static_cast<int>(points[i] * total_ms));
    }
  };
  return stage;
}

QWidget* phone_icons() {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QIcon icon = ob::phone_icon(QColor(t.text_muted), QColor(t.accent));
  auto* stage = new Backdrop;
  auto* grid = grid_on(stage, 8);
  int column = 0;
  for (const auto& [state, words] : {std::pair{QIcon::Off, "Off (muted text)"}, std::pair{QIcon::On, "On (accent)"}}) {
    for (int scale : {1, 2}) {
      const QPixmap pixmap = icon.pixmap(QSize(14, 18), scale, QIcon::Normal, state);
      // Both as large on screen: the 2x picture is shown pixel for pixel at three times its size.
      QPixmap shown = pixmap.scaled(QSize(84, 108), Qt::KeepAspectRatio, Qt::FastTransformation);
      shown.setDevicePixelRatio(1);
      auto* big = new QLabel;
      big->setPixmap(shown);
      grid->addWidget(big, 0, column, Qt::AlignCenter);
      grid->addWidget(caption(QStringLiteral("%1 at %2x, six times as large").arg(QString::fromUtf8(words)).arg(scale)),
                      1, column, Qt::AlignCenter);
      ++column;
    }
  }
  // As the welcome page's checkable help button shows it, at its own size.
  for (bool on : {false, true}) {
    auto* button = new QToolButton;
    button->setCheckable(true);
    button->setChecked(on);
    button->setIcon(icon);
    button->setIconSize(QSize(14, 18));
    button->setAutoRaise(true);
    grid->addWidget(button, 2, on ? 2 : 0, 1, 2, Qt::AlignCenter);
  }
  grid->addWidget(caption(QStringLiteral("A checkable tool button with the icon: off, on")), 3, 0, 1, 4, Qt::AlignCenter);
  return stage;
}

QWidget* finished() {
  auto* stage = new Backdrop;
  auto* row = new QHBoxLayout(stage);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(28);
  row->addWidget(new ob::WelcomeMark, 0, Qt::AlignVCenter);
  row->addWidget(new ob::Finale, 0, Qt::AlignVCenter);
  auto* words = caption(QStringLiteral("The welcome mark and the finale, never played: their finished pictures in ") +
                        theme::current_tokens().name);
  words->setWordWrap(true);
  words->setFixedWidth(160);
  row->addWidget(words, 0, Qt::AlignVCenter);
  return stage;
}

// The sheet's three choice rows on a look's backdrop: at rest on their stored choice, or each
// caught 100 ms into a slide from its first choice to another.
QWidget* choice_rows(bool tahoe, bool sliding) {
  auto* stage = new Stage;
  auto* look = new LookBackdrop(tahoe);
  look->setParent(stage);
  look->hide();
  auto* grid = grid_on(stage, 8);
  QList<ob::Segmented::Option> pushes;
  for (int d = 1; d <= 7; ++d)
    pushes.push_back({d == 7 ? QStringLiteral("1 week") : QStringLiteral("%1 day%2").arg(d).arg(d == 1 ? "" : "s"), d});
  struct Row {
    const char* words;
    ob::Segmented* row;
    QVariant pick;
  };
  const std::vector<Row> rows{
      {"Card size (min 96)",
       new ob::Segmented({{QStringLiteral("Relaxed"), QStringLiteral("relaxed")}, {QStringLiteral("Compact"), QStringLiteral("compact")}},
                         nullptr, {.min_segment = 96}),
       QStringLiteral("compact")},
      {"First day (min 110)",
       new ob::Segmented({{QStringLiteral("Sunday"), QStringLiteral("sun")}, {QStringLiteral("Monday"), QStringLiteral("mon")}},
                         nullptr, {.min_segment = 110}),
       QStringLiteral("mon")},
      {"Push (pad 22)", new ob::Segmented(pushes, nullptr, {.pad = 22}), 5},
  };
  int at = 0;
  for (const Row& r : rows) {
    grid->addWidget(caption(QString::fromUtf8(r.words) + (sliding ? QStringLiteral(", 100 ms into a slide of 240") : QString())),
                    at++, 0, Qt::AlignLeft);
    grid->addWidget(r.row, at++, 0, Qt::AlignLeft);
  }
  stage->start = [rows, sliding] {
    QApplication::processEvents();
    for (const Row& r : rows) {
      if (!sliding) {
        r.row->set_value(r.pick);
        continue;
      }
      r.row->_pick(r.pick);
      hold(r.row->_anim, 100);
    }
  };
  return stage;
}

// The day strip on a look's backdrop on Sunday 14 June 2026: Sunday first, Monday first, and
// 200 ms into the slide from one to the other (Sunday crossing in front).
QWidget* day_strips(bool tahoe) {
  auto* stage = new Stage;
  auto* look = new LookBackdrop(tahoe);
  look->setParent(stage);
  look->hide();
  auto* grid = grid_on(stage, 8);
  const auto now = timefmt::parse_iso(std::string_view("2026-06-14T10:00:00+02:00"));
  std::vector<ob::DayStrip*> strips;
  int at = 0;
  for (const char* words : {"Sunday first (today Sunday 14: both marks)", "Monday first (today on the right)",
                            "Sunday to Monday, 200 ms in"}) {
    grid->addWidget(caption(QString::fromUtf8(words)), at++, 0, Qt::AlignLeft);
    auto* strip = new ob::DayStrip;
    grid->addWidget(strip, at++, 0, Qt::AlignLeft);
    strips.push_back(strip);
  }
  strips[0]->set_first(QStringLiteral("sun"), {.animate = false, .now = now});
  strips[1]->set_first(QStringLiteral("mon"), {.animate = false, .now = now});
  strips[2]->set_first(QStringLiteral("sun"), {.animate = false, .now = now});
  stage->start = [strips, now] {
    strips[2]->set_first(QStringLiteral("mon"), {.now = now});
    for (const auto& a : strips[2]->_anims()) hold(a, 200);
  };
  return stage;
}

// The look step's two options, each at points of its loop (fixed, so the picture stands still),
// checked, and under the pointer.
QWidget* look_options(bool all_points) {
  auto* stage = new Stage;
  auto* grid = grid_on(stage, 6);
  grid->setHorizontalSpacing(ob::LookOption::GAP);
  struct Shot {
    double ph;
    bool checked, hover;
    const char* words;
  };
  std::vector<Shot> shots{{0.0, false, false, "At rest (0 s)"}};
  if (all_points) {
    shots.push_back({1.0, false, false, "1.0 s: sheen crossing"});
    shots.push_back({2.5, false, false, "2.5 s: card ticked off"});
  }
  shots.push_back({0.0, true, false, "Checked"});
  shots.push_back({0.0, false, true, "Under the pointer"});
  std::vector<ob::LookOption*> options;
  int row = 0;
  for (const Shot& shot : shots) {
    grid->addWidget(caption(QString::fromUtf8(shot.words)), row++, 0, 1, 2, Qt::AlignLeft);
    for (bool tahoe : {true, false}) {
      auto* option = tahoe ? new ob::LookOption(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"))
                           : new ob::LookOption(false, QStringLiteral("Minimal"), QStringLiteral("Flat and quiet"));
      option->_set_phase(shot.ph);
      option->setChecked(shot.checked);
      option->setAttribute(Qt::WA_UnderMouse, shot.hover);
      grid->addWidget(option, row, tahoe ? 0 : 1);
      options.push_back(option);
    }
    ++row;
  }
  // Still pictures: no repaint tick.
  stage->start = [options] {
    for (ob::LookOption* o : options) o->_timer()->stop();
  };
  return stage;
}

// The due step's preview at 5:00 PM, flat and with its page caught a quarter and three
// quarters through the flip from 9:00 AM (the old page folding, then the new one unfolding).
QWidget* due_previews() {
  auto* stage = new Stage;
  auto* grid = grid_on(stage, 8);
  std::vector<std::pair<ob::DuePreview*, double>> previews;
  int at = 0;
  for (const auto& [flip, words] : {std::pair{1.0, "Flat at 5:00 PM"}, std::pair{0.25, "Flipping from 9:00 AM, 0.25"},
                                    std::pair{0.75, "Flipping from 9:00 AM, 0.75"}}) {
    grid->addWidget(caption(QString::fromUtf8(words)), at++, 0, Qt::AlignLeft);
    auto* preview = new ob::DuePreview;
    preview->set_time({flip < 1.0 ? 9 : 17, 0}, false);
    grid->addWidget(preview, at++, 0, Qt::AlignLeft);
    previews.emplace_back(preview, flip);
  }
  stage->start = [previews] {
    for (const auto& [preview, flip] : previews) {
      if (flip >= 1.0) continue;
      preview->set_time({17, 0});
      ob::CalendarPage* page = preview->page();
      hold(page->_anim(), 0);
      if (ob::Roll* roll = ob::Roll::of(preview->time())) roll->animation()->setCurrentTime(ob::ROLL_MS);
      page->flip = flip;
      page->update();
    }
  };
  return stage;
}

}  // namespace

void add_onboarding_visual_states(Registry& states) {
  states.push_back({QStringLiteral("onboarding-look-options"), false, [] { return look_options(true); }});
  states.push_back({QStringLiteral("onboarding-look-options-themes"), true, [] { return look_options(false); }});
  states.push_back({QStringLiteral("onboarding-due-preview"), false, due_previews});
  states.push_back({QStringLiteral("onboarding-day-strip"), true, [] { return day_strips(theme::tahoe()); }});
  states.push_back({QStringLiteral("onboarding-day-strip-minimal"), false, [] { return day_strips(false); }});
  for (bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"onboarding-choice-rows-" + look, false, [tahoe] { return choice_rows(tahoe, false); }});
    states.push_back({"onboarding-choice-rows-sliding-" + look, false, [tahoe] { return choice_rows(tahoe, true); }});
  }
  states.push_back({QStringLiteral("onboarding-dots"), false, dots});
  states.push_back({QStringLiteral("onboarding-roll"), false, rolls});
  states.push_back({QStringLiteral("onboarding-mark"), false,
                    [] { return run_points<ob::WelcomeMark>({0.2, 0.5, 1.0}, ob::INTRO_MS, "Intro"); }});
  states.push_back({QStringLiteral("onboarding-finale"), false,
                    [] { return run_points<ob::Finale>({0.3, 0.55, 0.75, 1.0}, ob::FINALE_MS, "Finale"); }});
  states.push_back({QStringLiteral("onboarding-phone-icon"), false, phone_icons});
  states.push_back({QStringLiteral("onboarding-finished"), true, finished});
}

}  // namespace shots
