// The summary header: its stat ticker (one item, four, mid-slide), the Completed pill's four
// looks, the chart, search and gear buttons idle and lit; the header in each form and width
// tier and half-way through the day's wash, in both looks and three themes; the tooltips of its
// words; and in the main window, in both looks, from its least width to a wide screen's.
#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/header/header_buttons.h"
#include "views/header/stat_ticker.h"
#include "views/header/summary_header.h"
#include "widgets/gear_button.h"
#include "widgets/overview.h"
#include "widgets/rings.h"
#include "widgets/switch.h"
#include "windows/main_window.h"

namespace shots {

namespace {

// A look and a theme held while the picture is taken; moonlight comes back afterwards.
class ThemedBackdrop : public LookBackdrop {
 public:
  ThemedBackdrop(bool tahoe, const QString& theme_id) : LookBackdrop(tahoe) { theme::apply_theme(qApp, theme_id); }
  ~ThemedBackdrop() override { theme::apply_theme(qApp, QStringLiteral("moonlight")); }
};

void hold(QVariantAnimation* anim, double linear_value) {
  if (!anim) return;
  anim->pause();
  anim->setEasingCurve(QEasingCurve::Linear);
  anim->setCurrentTime(static_cast<int>(linear_value * anim->duration()));
}

models::OverviewStats day_numbers() {
  models::OverviewStats s;
  s.today = {2, 5, 95, 190, 95};
  s.week = {9, 20, 420, 1200, 780};
  s.month = {30, 80, 1400, 4000, 2600};
  s.remaining_today_minutes = 95;
  s.due_today_count = 3;
  s.overdue_count = 2;
  return s;
}

void lit(QWidget* w) { w->setAttribute(Qt::WA_UnderMouse, true); }

QWidget* buttons(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(10);
  int row = 0;
  grid->addWidget(caption(QStringLiteral("Ticker: one item, four items, four mid-slide, four under the pointer")), row++, 0, 1, 4);
  const models::OverviewStats s = day_numbers();
  auto* one = new StatTicker;
  one->set_items(ticker_items(models::OverviewStats{}, 0));
  auto* four = new StatTicker;
  four->set_items(ticker_items(s, 4));
  auto* sliding = new StatTicker;
  sliding->set_items(ticker_items(s, 4));
  sliding->advance();
  hold(sliding->slide(), 0.5);
  auto* held = new StatTicker;
  held->set_items(ticker_items(s, 4));
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(held, &enter);
  int column = 0;
  for (QWidget* t : {static_cast<QWidget*>(one), static_cast<QWidget*>(four), static_cast<QWidget*>(sliding),
                     static_cast<QWidget*>(held)})
    grid->addWidget(t, row, column++, Qt::AlignLeft);
  ++row;
  grid->addWidget(caption(QStringLiteral("Completed pill: shown idle, shown lit, hidden idle, hidden lit")), row++, 0, 1, 4);
  column = 0;
  for (const auto& [checked, pointed] : {std::pair{true, false}, std::pair{true, true}, std::pair{false, false},
                                         std::pair{false, true}}) {
    auto* pill = new CompletedPill;
    pill->set_count(checked ? std::nullopt : std::optional<std::int64_t>(275));
    pill->setChecked(checked);
    pill->_refresh();
    if (pointed) lit(pill);
    grid->addWidget(pill, row, column++, Qt::AlignLeft);
  }
  ++row;
  grid->addWidget(caption(QStringLiteral("Chart, search and gear: idle, then lit")), row++, 0, 1, 4);
  auto* icons = new QHBoxLayout;
  icons->setSpacing(10);
  for (bool pointed : {false, true}) {
    for (QWidget* b : {static_cast<QWidget*>(new ChartButton), static_cast<QWidget*>(new SearchButton),
                       static_cast<QWidget*>(new GearButton)}) {
      if (pointed) lit(b);
      icons->addWidget(b);
    }
    icons->addSpacing(24);
  }
  icons->addStretch();
  grid->addLayout(icons, row++, 0, 1, 4);
  return w;
}

struct Form {
  const char* label;
  int width;
  views::HeaderMode mode;
  bool compact;
  std::optional<std::int64_t> to_go;
  double wash;  // 0: none
};

QWidget* forms(bool tahoe, const QString& theme_id) {
  auto* w = new ThemedBackdrop(tahoe, theme_id);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(6);
  insights::Insights ins;
  ins.streak = 4;
  const std::vector<Form> shown = {
      {"Full at 1320 px", 1320, {false, true, false}, false, std::nullopt, 0},
      {"Full at 1000 px: the compact tier", 1000, {false, true, false}, false, std::nullopt, 0},
      {"Full at 800 px: no legend", 800, {false, true, false}, false, std::nullopt, 0},
      {"Full at 580 px: no headline", 580, {false, true, false}, false, std::nullopt, 0},
      {"Compact", 1000, {false, true, false}, true, std::nullopt, 0},
      {"Slim (Calendar), 1h 30m to go", 1000, {false, true, true}, false, 90, 0},
      {"Insights", 1000, {true, true, false}, false, std::nullopt, 0},
      {"Full, the day's wash half-way", 1320, {false, true, false}, false, std::nullopt, 0.5},
  };
  for (const Form& f : shown) {
    column->addWidget(caption(QString::fromLatin1(f.label)));
    auto* h = new SummaryHeader;
    h->set_compact(f.compact);
    h->set_mode(f.mode);
    h->set_completed_visible(!f.mode.insights && !f.mode.slim);
    h->search_button()->setVisible(!f.mode.insights && !f.mode.slim);
    h->title_label()->setText(f.mode.insights ? QStringLiteral("Insights") : QStringLiteral("All tasks"));
    h->subtitle_label()->setText(QStringLiteral("Sunday, December 27 · 14 open"));
    h->render(day_numbers(), {}, false, 0, ins);
    h->set_completed_count(12);
    h->set_to_go(f.to_go);
    h->setFixedWidth(f.width);
    if (f.wash > 0) {
      h->celebrate_day();
      hold(h->wash_animation(), 0.0);
      h->set_wash(f.wash);
    }
    column->addWidget(h, 0, Qt::AlignLeft);
  }
  column->addStretch();
  return w;
}

// The overdue headline with a quick win over wide numbers ("5h 5m"), at the header's widths
// from a wide screen down to the window's least width; the widest numbers last.
QWidget* widths(bool tahoe) {
  auto* w = new ThemedBackdrop(tahoe, QStringLiteral("moonlight"));
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(6);
  models::Task recycling;
  recycling.title = "Take out the recycling";
  recycling.minutes = 5;
  struct Row {
    const char* label;
    int width;
    std::int64_t left, due, overdue, streak;
  };
  for (const Row& r : {Row{"1600 px", 1600, 305, 3, 2, 4}, Row{"1320 px", 1320, 305, 3, 2, 4},
                       Row{"1071 px: a 1320 px window's header", 1071, 305, 3, 2, 4},
                       Row{"960 px", 960, 305, 3, 2, 4}, Row{"860 px", 860, 305, 3, 2, 4},
                       Row{"790 px: the least window's header", 790, 305, 3, 2, 4},
                       Row{"1071 px, the widest numbers", 1071, 5999, 999, 999, 999}}) {
    column->addWidget(caption(QString::fromLatin1(r.label)));
    models::OverviewStats s = day_numbers();
    s.remaining_today_minutes = r.left;
    s.due_today_count = r.due;
    s.overdue_count = r.overdue;
    s.open_count = r.due + r.overdue;
    insights::Insights ins;
    ins.streak = r.streak;
    ins.quick_win = recycling;
    auto* h = new SummaryHeader;
    h->subtitle_label()->setText(QStringLiteral("Sunday, December 27 · 14 open"));
    h->render(s, {}, false, 0, ins);
    h->setFixedWidth(r.width);
    column->addWidget(h, 0, Qt::AlignLeft);
  }
  column->addStretch();
  return w;
}

// Tooltips over the header, in a look: the headline's and the rings' over
// the upper one, the sentence's over the lower; each reads as the application's tooltips do,
// in their font, colours and wrapping, not in the label's.
State tooltips(bool tahoe) {
  auto scene = std::make_shared<QPointer<QWidget>>();
  auto headers = std::make_shared<std::pair<QPointer<SummaryHeader>, QPointer<SummaryHeader>>>();
  State state;
  state.name = QStringLiteral("header-tooltips-%1").arg(tahoe ? "tahoe" : "minimal");
  state.per_theme = false;
  state.build = [tahoe, scene, headers] {
    auto* w = new ThemedBackdrop(tahoe, QStringLiteral("moonlight"));
    w->resize(1060, 640);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(140);
    models::Task report;
    report.title = "Write the quarterly report for Ann, with the figures from every team";
    report.minutes = 5;
    models::OverviewStats s = day_numbers();
    insights::Insights ins;
    ins.streak = 4;
    ins.quick_win = report;
    SummaryHeader* made[2];
    for (SummaryHeader*& h : made) {
      h = new SummaryHeader;
      h->subtitle_label()->setText(QStringLiteral("Sunday, December 27 · 14 open"));
      h->render(s, {}, false, 0, ins);
      h->setFixedWidth(1000);
      column->addWidget(h, 0, Qt::AlignLeft);
    }
    column->addStretch();
    *headers = {made[0], made[1]};
    *scene = w;
    return w;
  };
  state.check = [scene, headers] {
    SummaryHeader* upper = headers->first;
    SummaryHeader* lower = headers->second;
    if (!*scene || !upper || !lower) return QStringLiteral("no header");
    if (!upper->title()->isVisible()) return QStringLiteral("the header hides its words");
    QString wrong = lay_tooltip_over(*scene, upper->title());
    if (wrong.isEmpty()) wrong = lay_tooltip_over(*scene, upper->rings(), QPoint(60, 60));
    if (wrong.isEmpty()) wrong = lay_tooltip_over(*scene, lower->sub());
    return wrong;
  };
  return state;
}

// The main window over the used library at `width` in a look, on the board or a list's page:
// the sidebar takes its share, and the header's words fill what its row leaves between the
// legend and the numbers, the numbers narrowing to their figures before the headline is cut.
State in_window(int width, bool board, bool tahoe) {
  auto shown = std::make_shared<QPointer<main_window::MainWindow>>();
  State state;
  state.name = QStringLiteral("header-window-%1-%2%3")
                   .arg(QLatin1String(board ? "board" : "list"))
                   .arg(width)
                   .arg(QLatin1String(tahoe ? "" : "-minimal"));
  state.per_theme = false;
  state.settle_ms = 700;
  state.build = [width, board, tahoe, shown] {
    auto* w = static_cast<main_window::MainWindow*>(window_over_library({}));
    restore_look_when_gone(w);
    w->set_tahoe_look(tahoe);
    w->resize(width, 760);
    if (!board) w->_on_rail_genre(w->store().genres().at(1).id);
    *shown = w;
    return w;
  };
  state.check = [shown] {
    auto* h = *shown ? dynamic_cast<SummaryHeader*>((*shown)->overview()) : nullptr;
    if (!h) return QStringLiteral("the window has no summary header");
    if (!h->title()->isVisible() || !h->sub()->isVisible()) return QStringLiteral("the header hides its words");
    return QString();
  };
  return state;
}

}  // namespace

void add_header_states(Registry& states) {
  for (const bool tahoe : {true, false}) {
    // 1234 and 1236: the compact header just before and as its legend shows beside the whole
    // headline.
    for (const int width : {1040, 1126, 1234, 1236, 1280, 1366, 1440, 1920})
      states.push_back(in_window(width, true, tahoe));
    states.push_back(in_window(1040, false, tahoe));
  }
  states.push_back(tooltips(true));
  states.push_back(tooltips(false));
  states.push_back({"header-buttons-tahoe", false, [] { return buttons(true); }});
  states.push_back({"header-buttons-minimal", false, [] { return buttons(false); }});
  states.push_back({"header-widths-minimal", false, [] { return widths(false); }});
  states.push_back({"header-widths-tahoe", false, [] { return widths(true); }});
  for (const char* id : {"moonlight", "ember", "aurora"}) {
    const QString theme_id = QString::fromLatin1(id);
    states.push_back({"header-forms-tahoe-" + theme_id, false, [theme_id] { return forms(true, theme_id); }});
    states.push_back({"header-forms-minimal-" + theme_id, false, [theme_id] { return forms(false, theme_id); }});
  }
}

}  // namespace shots
