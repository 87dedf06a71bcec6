// The summary header: construction and wiring, its forms, width tiers, numbers, the day
// celebration and the theme.
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <map>
#include <utility>

#include "look/theme.h"
#include "tests/support/library_fixture.h"
#include "tests/support/stand_in_parts.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/views/header/header_test_support.h"
#include "tests/windows/window_test_support.h"
#include "views/header/header_buttons.h"
#include "views/header/stat_ticker.h"
#include "views/header/summary_header.h"
#include "widgets/controls.h"
#include "widgets/gear_button.h"
#include "widgets/insights_marks.h"
#include "widgets/overview.h"
#include "widgets/plain.h"
#include "widgets/rings.h"
#include "widgets/switch.h"
#include "windows/main_window_parts.h"

namespace {

using header_test::EventCounter;
using look_test::near_color;

class HeaderTest : public look_test::LookTest {};

models::OverviewStats percents(std::int64_t today, std::int64_t week, std::int64_t month) {
  models::OverviewStats s;
  s.today = {0, 1, today, 100, 100 - today};
  s.week = {0, 1, week, 100, 100 - week};
  s.month = {0, 1, month, 100, 100 - month};
  return s;
}

models::Genre genre(const char* id) {
  models::Genre g;
  g.id = id;
  g.name = id;
  return g;
}

int pixel_size(QWidget* w) {
  w->ensurePolished();
  return w->font().pixelSize();
}

// How many lines `text` takes in `label`'s font at the label's width.
int lines_of(const QString& text, const QLabel* label) {
  const QMargins m = label->contentsMargins();
  QTextLayout layout(text, label->font());
  int lines = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label->width() - m.left() - m.right());
    ++lines;
  }
  layout.endLayout();
  return lines;
}

// What the number blocks hold beyond the width their figure and caption need.
int blocks_spare(const SummaryHeader& h) {
  int spare = 0;
  for (const auto& [key, b] : h.blocks()) {
    const int least = std::max(b->value_label()->sizeHint().width(), b->caption_label()->sizeHint().width());
    EXPECT_GE(b->width(), least) << key.toStdString();
    spare += b->width() - least;
  }
  return spare;
}

// The headline and the sentence on show and readable, and the words column reaching the first
// number: the headline on one line, whole wherever the numbers at their own widths leave it the
// room, else cut with "…", whole in its tooltip; the sentence in at most its lines, each whole
// in height, ending in "…" exactly where the whole text needs more lines, whole in its tooltip.
void expect_words_read(const SummaryHeader& h) {
  const ElidedLabel* title = h.title();
  const ClampedLabel* sub = h.sub();
  ASSERT_TRUE(title->isVisibleTo(&h));
  ASSERT_TRUE(sub->isVisibleTo(&h));
  EXPECT_FALSE(title->text().isEmpty());
  EXPECT_GE(title->height(), title->fontMetrics().height());
  const bool whole = title->shown() == title->text();
  EXPECT_EQ(whole, title->whole_width() <= title->width() + blocks_spare(h)) << title->width();
  if (!whole) EXPECT_TRUE(title->shown().endsWith(QChar(0x2026))) << title->shown().toStdString();
  EXPECT_EQ(title->toolTip(), plain::plain_tooltip(title->text()));
  const bool cut = sub->text() != sub->full_text();
  EXPECT_EQ(cut, lines_of(sub->full_text(), sub) > sub->max_lines()) << sub->width();
  if (cut) EXPECT_TRUE(sub->text().endsWith(QChar(0x2026))) << sub->text().toStdString();
  EXPECT_LE(lines_of(sub->text(), sub), sub->max_lines()) << sub->width();
  EXPECT_EQ(sub->toolTip(), plain::plain_tooltip(sub->full_text()));
  EXPECT_GE(sub->height(), sub->heightForWidth(sub->width())) << sub->width();
  EXPECT_EQ(h.dividers().front()->x() - (title->x() + title->width()), h.row()->spacing());
}

// The tooltip Qt shows over `w` for `text`, made afresh (a tip on show is otherwise reused as it
// is), as it is painted.
QImage tip_over(QWidget* w, const QString& text) {
  const auto shown_tip = [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) return top;
    return static_cast<QWidget*>(nullptr);
  };
  delete shown_tip();
  QToolTip::showText(w->mapToGlobal(QPoint(2, 2)), text, w);
  QWidget* tip = shown_tip();
  if (!tip) {
    ADD_FAILURE() << "no tooltip over " << w->metaObject()->className();
    return {};
  }
  const QImage image = tip->grab().toImage();
  delete tip;
  return image;
}

// The headline's and the sentence's tooltips, and the view's title's and line's where they are
// cut, read as the application's tooltips do: in every look of the header, each is painted as
// a tooltip over a widget with no sheet of its own, in the same font, colours and wrapping.
TEST_F(HeaderTest, ItsTooltipsAreTheApplicationsOwn) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  QWidget host;
  host.resize(1100, 400);
  auto* header = new SummaryHeader(&host);
  auto* bare = new QWidget(&host);
  bare->resize(40, 20);
  host.show();
  const QString text = plain::plain_tooltip(
      QStringLiteral("Write the quarterly report for Ann, with the figures from every team and a page on what the "
                     "next quarter asks of us"));
  const QImage usual = tip_over(bare, text);
  ASSERT_FALSE(usual.isNull());
  for (const views::HeaderMode mode : {views::HeaderMode{false, true, false}, views::HeaderMode{false, true, true}}) {
    for (const bool compact : {false, true}) {
      header->set_mode(mode);
      header->set_compact(compact);
      SCOPED_TRACE(header->look().toStdString());
      for (QWidget* label :
           {static_cast<QWidget*>(header->title()), static_cast<QWidget*>(header->sub()),
            static_cast<QWidget*>(header->title_label()), static_cast<QWidget*>(header->subtitle_label())}) {
        SCOPED_TRACE(label->metaObject()->className());
        EXPECT_EQ(tip_over(label, text), usual);
      }
    }
  }
}

TEST_F(HeaderTest, BuiltInTheFullFormWithItsControlsWired) {
  SummaryHeader h;
  for (QWidget* w : std::initializer_list<QWidget*>{h.compact_rings(), h.mini(), h.ticker(), h.completed_pill(),
                                                     h.search(), h.insights_icon(), h.gear()})
    EXPECT_FALSE(w->isVisibleTo(&h)) << w->metaObject()->className();
  for (QWidget* w : std::initializer_list<QWidget*>{h.title_label(), h.subtitle_label(), h.completed_label(),
                                                     h.hide_switch(), h.more(), h.stats_row(), h.title(), h.sub()})
    EXPECT_TRUE(w->isVisibleTo(&h)) << w->metaObject()->className();
  EXPECT_EQ(h.mode().insights, false);
  EXPECT_EQ(h.mode().show_stats, true);
  EXPECT_EQ(h.mode().slim, false);
  EXPECT_FALSE(h.compact());
  EXPECT_FALSE(h.to_go());
  EXPECT_EQ(h.look(), "full");
  EXPECT_EQ(h.title_label()->text(), "All tasks");
  EXPECT_EQ(h.more()->text(), QStringLiteral("Insights  \u203A"));
  EXPECT_EQ(h.more()->height(), 34);
  EXPECT_FALSE(h.more()->isCheckable());
  EXPECT_EQ(h.gear()->accessibleName(), "List settings: name, colour, where it shows");
  EXPECT_EQ(h.hide_switch()->accessibleName(), "Hide completed tasks");
  EXPECT_TRUE(h.completed_pill()->isChecked());
  EXPECT_EQ(h.body()->contentsMargins(), SummaryHeader::FULL_MARGINS);
  EXPECT_EQ(h.rings()->side(), 104);
  EXPECT_EQ(h.compact_rings()->side(), 64);
  EXPECT_EQ(h.mini_rings()->side(), 40);
  EXPECT_EQ(h.mini_value("all")->property("name").toString(), "Month");
  EXPECT_EQ(h.legend(2)->name_label()->text(), "This month");
  EXPECT_FALSE(h.wash_animation());

  QSignalSpy insights(&h, &SummaryHeader::insights_requested);
  QSignalSpy search(&h, &SummaryHeader::search_requested);
  QSignalSpy settings(&h, &SummaryHeader::list_settings_requested);
  h.more()->click();
  EXPECT_FALSE(h.more()->isChecked());
  h.insights_icon()->click();
  h.search()->click();
  h.gear()->click();
  EXPECT_EQ(insights.count(), 2);
  EXPECT_EQ(search.count(), 1);
  EXPECT_EQ(settings.count(), 1);
}

TEST_F(HeaderTest, TheWindowsDefaultPartsBuildItAndTheTestPartsKeepTheStandIn) {
  std::unique_ptr<QWidget> real(main_window::default_parts()->header());
  EXPECT_TRUE(dynamic_cast<SummaryHeader*>(real.get()));
  std::unique_ptr<QWidget> stand_in(main_window::stand_in_parts()->header());
  EXPECT_FALSE(dynamic_cast<SummaryHeader*>(stand_in.get()));
}

TEST_F(HeaderTest, UserTextsStayPlain) {
  SummaryHeader h;
  const QString hostile = QStringLiteral("<b>x</b><img src=x>");
  h.title_label()->setText(hostile);
  for (QLabel* l : {h.title_label(), h.subtitle_label(), h.completed_label(), static_cast<QLabel*>(h.title()),
                    static_cast<QLabel*>(h.sub())})
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
  EXPECT_EQ(h.title_label()->text(), hostile);
  h.render(percents(50, 0, 0), {genre("a")}, false, 0, std::nullopt);
  EXPECT_EQ(h.sub()->toolTip(), plain::plain_tooltip(h.sub()->full_text()));
}

TEST_F(HeaderTest, FormsFromTheModeAndThePreference) {
  struct Case {
    const char* name;
    bool insights, stats, slim, compact;
    bool stats_row, mini, strip, more, icon;
    QMargins margins;
    int title_px, subtitle_px;
    bool label_and_switch, pill;
  };
  const QMargins F = SummaryHeader::FULL_MARGINS, C = SummaryHeader::COMPACT_MARGINS, S = SummaryHeader::SLIM_MARGINS;
  const std::vector<Case> cases = {
      {"full", false, true, false, false, true, false, false, true, false, F, 24, 13, true, false},
      {"compact", false, true, false, true, false, false, true, false, true, C, 19, 12, false, true},
      {"slim", false, true, true, false, false, true, false, true, false, S, 19, 13, true, false},
      {"slim, compact on", false, true, true, true, false, true, false, false, true, S, 19, 13, false, true},
      {"insights", true, true, false, false, false, false, false, false, false, F, 24, 13, false, false},
      {"insights, compact on", true, true, false, true, false, false, false, false, false, C, 19, 12, false, false},
      {"no stats, full", false, false, false, false, false, false, false, true, false, F, 24, 13, true, false},
      {"no stats, compact", false, false, false, true, false, false, false, false, true, C, 19, 12, false, true},
      {"no stats, slim", false, false, true, false, false, false, false, true, false, S, 19, 13, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SummaryHeader h;
    h.set_compact(c.compact);
    h.set_mode({c.insights, c.stats, c.slim});
    EXPECT_EQ(h.stats_row()->isVisibleTo(&h), c.stats_row);
    EXPECT_EQ(h.mini()->isVisibleTo(&h), c.mini);
    EXPECT_EQ(h.compact_rings()->isVisibleTo(&h), c.strip);
    EXPECT_EQ(h.ticker()->isVisibleTo(&h), c.strip);
    EXPECT_EQ(h.more()->isVisibleTo(&h), c.more);
    EXPECT_EQ(h.insights_icon()->isVisibleTo(&h), c.icon);
    EXPECT_EQ(h.body()->contentsMargins(), c.margins);
    EXPECT_EQ(pixel_size(h.title_label()), c.title_px);
    EXPECT_EQ(pixel_size(h.subtitle_label()), c.subtitle_px);
    EXPECT_EQ(h.completed_label()->isVisibleTo(&h), c.label_and_switch);
    EXPECT_EQ(h.hide_switch()->isVisibleTo(&h), c.label_and_switch);
    EXPECT_EQ(h.completed_pill()->isVisibleTo(&h), c.pill);
    EXPECT_EQ(h.compact(), c.compact);
  }
  // Pages without a Completed control; insights false makes it wanted again.
  SummaryHeader h;
  h.set_completed_visible(false);
  EXPECT_FALSE(h.completed_label()->isVisibleTo(&h));
  h.set_mode({false, true, true});
  EXPECT_TRUE(h.hide_switch()->isVisibleTo(&h));
}

TEST_F(HeaderTest, RepeatedCallsLeaveStylesAndGeometryAlone) {
  QWidget host;
  auto* lay = new QVBoxLayout(&host);
  auto* h = new SummaryHeader;
  lay->addWidget(h);
  host.resize(1200, 300);
  host.show();
  QCoreApplication::processEvents();
  EventCounter styles(QEvent::StyleChange);
  h->title_label()->installEventFilter(&styles);
  h->set_mode({false, true, false});
  EXPECT_EQ(styles.count, 0);
  EXPECT_EQ(h->body()->contentsMargins(), SummaryHeader::FULL_MARGINS);
  h->set_compact(true);
  EXPECT_GT(styles.count, 0);
  QTest::qWait(50);
  EventCounter layouts(QEvent::LayoutRequest);
  host.installEventFilter(&layouts);
  const int before = styles.count;
  h->set_compact(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(layouts.count, 0);
  EXPECT_EQ(styles.count, before);
  h->set_mode({false, true, false});  // a repeated form still asks for a layout
  QCoreApplication::processEvents();
  EXPECT_GT(layouts.count, 0);
}

TEST_F(HeaderTest, PillAndSwitchStayInStepBeforeTheWindowsHandler) {
  SummaryHeader h;
  QSignalSpy window(h.hide_switch(), &ToggleSwitch::toggled);  // connected after construction, as the window's
  QSignalSpy pill_toggled(h.completed_pill(), &QAbstractButton::toggled);
  QTest::mouseClick(h.completed_pill(), Qt::LeftButton);
  ASSERT_EQ(window.count(), 1);
  EXPECT_EQ(window.at(0).at(0).toBool(), true);
  EXPECT_FALSE(h.completed_pill()->isChecked());
  EXPECT_TRUE(h.hide_switch()->isChecked());
  EXPECT_EQ(h.completed_pill()->accessibleName(), "Completed tasks are hidden. Click to show them.");
  // The switch flipped: the pill follows without a signal of its own.
  pill_toggled.clear();
  QTest::mouseClick(h.hide_switch(), Qt::LeftButton);
  EXPECT_EQ(window.count(), 2);
  EXPECT_TRUE(h.completed_pill()->isChecked());
  EXPECT_EQ(pill_toggled.count(), 0);
  EXPECT_EQ(h.completed_pill()->accessibleName(), "Completed tasks are showing. Click to hide them.");
  // Set with signals blocked: the pill waits for the count.
  {
    const QSignalBlocker quiet(h.hide_switch());
    h.hide_switch()->setChecked(true);
  }
  EXPECT_TRUE(h.completed_pill()->isChecked());
  QSignalSpy clicked(h.completed_pill(), &QAbstractButton::clicked);
  h.set_completed_count(275);
  EXPECT_FALSE(h.completed_pill()->isChecked());
  EXPECT_EQ(h.completed_pill()->text(), "275 Completed");
  EXPECT_EQ(h.completed_pill()->accessibleName(), "Completed tasks are hidden. Click to show them.");
  EXPECT_EQ(pill_toggled.count(), 0);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_EQ(window.count(), 2);
}

TEST_F(HeaderTest, WidthTiers) {
  QWidget host;  // a window's layout would hold the header at its own least width
  host.resize(1400, 400);
  auto* header = new SummaryHeader(&host);
  SummaryHeader& h = *header;
  host.show();
  // A sentence longer than two lines of the narrower words columns, over numbers narrower than
  // their blocks: the thresholds follow the row alone, and the words elide down to the least
  // column.
  models::OverviewStats s = percents(0, 0, 0);
  s.remaining_today_minutes = 5;
  s.overdue_count = 1;
  s.open_count = 4;
  insights::Insights ins;
  ins.quick_win.emplace();
  ins.quick_win->title =
      "Write the quarterly report for Ann, with the figures from every team and a page on what the next quarter "
      "asks of us";
  ins.quick_win->minutes = 5;
  ins.streak = 12;
  h.render(s, {}, false, 0, ins);
  ASSERT_EQ(h.title()->text(), "Let's clear the overdue first");
  ASSERT_EQ(h.title()->whole_width(), 266);
  EXPECT_EQ(h._row_width(summary_header::FULL), 816);
  EXPECT_EQ(h._row_width(summary_header::COMPACT), 645);
  struct Case {
    int width;
    bool compact, legend, words;
    int given;   // what the numbers gave the headline, in pixels
    bool whole;  // the headline shows whole
    bool cut = false;  // the sentence ends in "…"
  };
  // The compact legend is as wide as "This month" beside "100%" needs in the pinned font,
  // 169 px: the compact row is 645 px, and the legend would have its room from 44 + 645 + 230 =
  // 919. At 1040 the full row leaves the headline 180 of its 266 px and the numbers give it the
  // other 86; the compact numbers hold 19 px beyond their figures ("day streak" is 3 px wider
  // than its block), so the legend waits until 939, where the numbers giving all they hold keep
  // the headline whole beside it. At 596 giving them all is not enough: the headline is cut.
  for (const Case& c : std::vector<Case>{{1040, false, true, true, 86, true, true},
                                         {1039, true, true, true, 0, true},
                                         {939, true, true, true, 19, true, true},
                                         {938, true, false, true, 0, true},
                                         {919, true, false, true, 0, true},
                                         {918, true, false, true, 0, true},
                                         {596, true, false, true, 19, false, true},
                                         {595, true, false, false, 0, false},
                                         {1040, false, true, true, 86, true, true}}) {
    SCOPED_TRACE(c.width);
    h.resize(c.width, h.height());
    ASSERT_EQ(h.width(), c.width);
    EXPECT_EQ(h.tier_compact(), c.compact);
    EXPECT_EQ(h.legend_host()->isVisibleTo(&h), c.legend);
    EXPECT_EQ(h.title()->isVisibleTo(&h), c.words);
    EXPECT_EQ(h.sub()->isVisibleTo(&h), c.words);
    if (c.words) {
      for (int turn = 0; turn < 3; ++turn) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      expect_words_read(h);
      EXPECT_EQ(h.title()->shown() == h.title()->text(), c.whole) << h.title()->width();
      EXPECT_EQ(h.sub()->text() != h.sub()->full_text(), c.cut) << h.sub()->width();
    }
    const summary_header::Tier& t = c.compact ? summary_header::COMPACT : summary_header::FULL;
    EXPECT_EQ(h.rings()->side(), t.ring);
    EXPECT_EQ(h.legend_host()->width(), t.legend);
    EXPECT_EQ(h.legend_host()->minimumWidth(), t.legend);
    EXPECT_EQ(h.legend_host()->layout()->spacing(), t.legend_spacing);
    EXPECT_EQ(h.row()->spacing(), t.spacing);
    EXPECT_EQ(h.stats_box()->spacing(), c.compact ? 10 : 14);
    for (QFrame* d : h.dividers()) EXPECT_EQ(d->minimumSize(), QSize(1, t.divider));
    int given = 0;
    for (const auto& [key, b] : h.blocks()) {
      EXPECT_EQ(b->size(), t.number);
      EXPECT_LE(b->minimumWidth(), t.block);
      given += t.block - b->minimumWidth();
    }
    EXPECT_EQ(given, c.given);
  }
  // A wide number raises the threshold: the same width turns compact on a render.
  models::OverviewStats long_day = percents(10, 10, 10);
  long_day.remaining_today_minutes = 100000;
  h.render(long_day, {}, false, 0, std::nullopt);
  EXPECT_EQ(h.block("left")->value_label()->text(), "1666h 40m");
  EXPECT_TRUE(h.tier_compact());
}

// The day's words and numbers at their widest, at every header width from the least window's
// up: the headline and the sentence show, eliding where they must; legends and numbers whole.
TEST_F(HeaderTest, EveryTextReadsAtEveryWidth) {
  QWidget host;
  host.resize(1700, 400);
  auto* header = new SummaryHeader(&host);
  SummaryHeader& h = *header;
  host.show();
  models::Task recycling;
  recycling.title = "Take out the recycling";
  recycling.minutes = 5;
  models::Task longest;  // as long as the headline quotes a title
  longest.title = "Write the quarterly report for Ann";
  longest.minutes = 6039;
  struct Case {
    const char* what;
    std::int64_t left, due, overdue, streak;
    const models::Task* quick_win;
    int percent = 40;  // of every ring
  };
  for (const Case& c : std::vector<Case>{{"5h 5m, the first window's", 305, 3, 2, 4, &recycling},
                                         {"5h 25m", 325, 3, 2, 4, &recycling},
                                         {"the widest numbers", 5999, 999, 999, 999, &longest},
                                         {"every ring full", 305, 3, 2, 4, &recycling, 100}}) {
    SCOPED_TRACE(c.what);
    models::OverviewStats s = percents(c.percent, c.percent, c.percent);
    s.remaining_today_minutes = c.left;
    s.due_today_count = c.due;
    s.overdue_count = c.overdue;
    s.open_count = c.due + c.overdue;
    insights::Insights ins;
    ins.streak = c.streak;
    ins.quick_win = *c.quick_win;
    h.render(s, {}, false, 0, ins);
    ASSERT_EQ(h.title()->text(), "Let's clear the overdue first");
    for (int width = 700; width <= 1600; ++width) {
      h.resize(width, h.height());
      // A tier's new sizes lay the blocks out again on the next turn of the loop.
      for (int turn = 0; turn < 3; ++turn) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      SCOPED_TRACE(width);
      auto whole = [](const QLabel* label) {
        return !label->isVisibleTo(label->window()) || label->sizeHint().width() <= label->width();
      };
      expect_words_read(h);
      if (::testing::Test::HasFailure()) return;
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(whole(h.legend(i)->name_label()));
        ASSERT_TRUE(whole(h.legend(i)->pct_label()));
      }
      for (const auto& [key, b] : h.blocks()) {
        ASSERT_TRUE(whole(b->value_label())) << key.toStdString();
        ASSERT_TRUE(whole(b->caption_label())) << key.toStdString();
      }
    }
  }
}

TEST_F(HeaderTest, RenderFillsEveryNumber) {
  const theme::ColorVars& c = theme::colors();
  SummaryHeader h;
  models::OverviewStats s = percents(21, 35, 10);
  h.render(s, {}, false, 0, std::nullopt);
  const QString tip = plain::plain_tooltip("Today 21%\nThis week 35%\nThis month 10%");
  EXPECT_EQ(h.rings()->toolTip(), tip);
  EXPECT_EQ(h.compact_rings()->toolTip(), tip);
  EXPECT_TRUE(h.mini_rings()->toolTip().isEmpty());
  for (ActivityRings* r : {h.rings(), h.mini_rings(), h.compact_rings()}) {
    EXPECT_DOUBLE_EQ(r->shown()[0], 0.21);
    EXPECT_DOUBLE_EQ(r->shown()[1], 0.35);
    EXPECT_DOUBLE_EQ(r->shown()[2], 0.1);
  }
  EXPECT_EQ(h.legend(0)->pct_label()->text(), "21%");
  EXPECT_EQ(h.legend(1)->pct_label()->text(), "35%");
  EXPECT_EQ(h.legend(2)->pct_label()->text(), "10%");
  EXPECT_EQ(h.mini_value("today")->text(),
            "<span style='color:" + c.TODAY + "; font-weight:700; font-size:14px'>21%</span><span style='color:" +
                c.TEXT_MUTED + "; font-size:12px'>&nbsp;Today</span>");
  EXPECT_EQ(h.block("left")->value_label()->text(), "0m");
  EXPECT_EQ(h.block("left")->color(), c.TEXT_MUTED);
  EXPECT_EQ(h.ticker()->items(), ticker_items(s, 0));
  const auto [title, body] = insights::headline(s, insights::Insights{});
  EXPECT_EQ(h.title()->text(), QString::fromStdString(title));
  EXPECT_EQ(h.sub()->full_text(), QString::fromStdString(body));

  insights::Insights twelve;
  twelve.streak = 12;
  struct Case {
    std::int64_t left;
    QString text, color;
  };
  for (const Case& k : std::vector<Case>{{95, "1h 35m", c.TODAY}, {60, "1h", c.TODAY}}) {
    s.remaining_today_minutes = k.left;
    s.overdue_count = 3;
    h.render(s, {}, false, 0, twelve);
    EXPECT_EQ(h.block("left")->value_label()->text(), k.text);
    EXPECT_EQ(h.block("left")->color(), k.color);
    EXPECT_EQ(h.block("overdue")->color(), c.DANGER);
    EXPECT_EQ(h.block("streak")->value_label()->text(), "12");
    EXPECT_EQ(h.block("streak")->color(), insights_marks::STREAK_COLOR);
  }
  // Nothing due today: the today ring full, 100 % everywhere.
  h.render(models::OverviewStats{}, {}, false, 0, std::nullopt);
  EXPECT_DOUBLE_EQ(h.rings()->shown()[0], 1.0);
  EXPECT_EQ(h.legend(0)->pct_label()->text(), "100%");
  EXPECT_TRUE(h.rings()->toolTip().startsWith(plain::plain_tooltip("Today 100%").chopped(4)));
  EXPECT_FALSE(h.last_today());
}

TEST_F(HeaderTest, ToGoBesideTheSmallRings) {
  const theme::ColorVars& c = theme::colors();
  SummaryHeader h;
  auto span = [&](const QString& v, const QString& caption) {
    return "<span style='color:" + c.TEXT + "; font-weight:700; font-size:14px'>" + v + "</span><span style='color:" +
           c.TEXT_MUTED + "; font-size:12px'>&nbsp;" + caption + "</span>";
  };
  h.set_to_go(90);
  EXPECT_TRUE(h.mini_to_go()->isVisibleTo(h.mini()));
  EXPECT_EQ(h.mini_to_go()->text(), span("1h 30m", "to go"));
  h.set_to_go(0);
  EXPECT_EQ(h.mini_to_go()->text(), span("0m", "all clear"));
  h.set_to_go(std::nullopt);
  EXPECT_FALSE(h.mini_to_go()->isVisibleTo(h.mini()));
  h.apply_theme();
  EXPECT_FALSE(h.mini_to_go()->isVisibleTo(h.mini()));
}

TEST_F(HeaderTest, CelebratesOnlyWhenTodayJustFinishedInTheSameScope) {
  app_testing::ScopedTz tz("UTC");
  struct Step {
    std::string clock;
    models::OverviewStats stats;
    std::vector<models::Genre> genres;
    bool celebrates;
  };
  const std::string day = "2026-03-10T15:00:00+00:00", late = "2026-03-10T23:59:00+00:00",
                    next = "2026-03-11T00:01:00+00:00";
  const models::OverviewStats eighty = percents(80, 0, 0), done = percents(100, 0, 0), half = percents(50, 0, 0);
  const models::OverviewStats nothing{};
  const std::vector<models::Genre> all = {genre("a"), genre("b")}, a = {genre("a")}, b = {genre("b")};
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"first render never", {{day, done, all, false}}},
      {"80 then 100 once", {{day, eighty, all, false}, {day, done, all, true}, {day, done, all, false},
                            {day, eighty, all, false}, {day, done, all, true}}},
      {"nothing due, then done", {{day, nothing, all, false}, {day, done, all, false}}},
      {"list A at 50, list B at 100", {{day, half, a, false}, {day, done, b, false}}},
      {"a list at 50, then every list", {{day, half, a, false}, {day, done, all, false}}},
      {"80 before midnight, 100 after", {{late, eighty, all, false}, {next, done, all, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SummaryHeader h;
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(n++);
      timefmt_testing::ScopedClock clock(s.clock);
      QPointer<QVariantAnimation> before = h.wash_animation();
      h.render(s.stats, s.genres, false, 0, std::nullopt);
      const bool started = h.wash_animation() && h.wash_animation() != before;
      EXPECT_EQ(started, s.celebrates);
      if (h.wash_animation()) h.wash_animation()->stop();
      header_test::drop_stopped_animations();
    }
  }
}

TEST(WashFrame, GrowFadeReachAndAlphas) {
  const QRectF r(0.5, 0.5, 999, 199);
  const summary_header::WashFrame a = summary_header::wash_frame(0.275, r);
  EXPECT_NEAR(a.grow, 0.875, 1e-9);
  EXPECT_DOUBLE_EQ(a.fade, 1.0);
  EXPECT_NEAR(a.reach, 1153.075, 1e-6);
  EXPECT_NEAR(a.stops[0], 0.42, 1e-9);
  const summary_header::WashFrame b = summary_header::wash_frame(0.725, r);
  EXPECT_DOUBLE_EQ(b.grow, 1.0);
  EXPECT_NEAR(b.fade, 0.5, 1e-9);
  EXPECT_NEAR(b.reach, 1317.8, 1e-6);
  EXPECT_NEAR(b.stops[0], 0.21, 1e-9);
  EXPECT_NEAR(b.stops[1], 0.15, 1e-9);
  EXPECT_DOUBLE_EQ(b.stops[2], 0.0);
  EXPECT_NEAR(b.outline, 0.4, 1e-9);
  EXPECT_DOUBLE_EQ(summary_header::wash_frame(0.0, QRectF(0, 0, 0, 0)).reach, 1.0);
}

// The header's own painting, without its children.
QImage own_paint(SummaryHeader& h) {
  QImage image(h.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  static_cast<QWidget&>(h).render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image.convertToFormat(QImage::Format_ARGB32);
}

// How much a pixel changed between two pictures: green and alpha, where the wash shows.
int change_at(const QImage& a, const QImage& b, QPoint at) {
  const QRgb p = a.pixel(at), q = b.pixel(at);
  return std::abs(qGreen(p) - qGreen(q)) + std::abs(qAlpha(p) - qAlpha(q));
}

class WashPaint : public look_test::LookTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WashPaint, FromTheShownRingsInsideTheCard) {
  theme::set_tahoe(GetParam());
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  SummaryHeader h;
  h.resize(1100, 200);
  h.show();
  QCoreApplication::processEvents();
  const QImage bare = own_paint(h);
  h.set_wash(1.0);
  EXPECT_EQ(own_paint(h), bare);
  h.set_wash(0.0);
  EXPECT_EQ(own_paint(h), bare);
  // The full form spreads from the big rings at the left: stronger there than at the right end.
  EXPECT_EQ(h.wash_centre(), h.rings()->mapTo(&h, h.rings()->rect().center()));
  h.set_wash(0.1);
  const QImage washed = own_paint(h);
  const int y = h.wash_centre().y();
  EXPECT_GT(change_at(bare, washed, h.wash_centre()), change_at(bare, washed, QPoint(h.width() - 30, y)) + 20);
  // The slim form from the small rings, beside the title's right end; the compact from its rings.
  h.set_mode({false, true, true});
  QCoreApplication::processEvents();
  EXPECT_EQ(h.wash_centre(), h.mini_rings()->mapTo(&h, h.mini_rings()->rect().center()));
  h.set_wash(0.0);
  const QImage slim_bare = own_paint(h);
  h.set_wash(0.1);
  const QImage slim = own_paint(h);
  EXPECT_GT(change_at(slim_bare, slim, h.wash_centre()), change_at(slim_bare, slim, QPoint(30, h.wash_centre().y())) + 20);
  h.set_compact(true);
  h.set_mode({false, true, false});
  QCoreApplication::processEvents();
  EXPECT_EQ(h.wash_centre(), h.compact_rings()->mapTo(&h, h.compact_rings()->rect().center()));
  // The corner: rounded by 24 in the glass look, 12 in the minimal one.
  h.set_wash(0.0);
  const QImage compact_bare = own_paint(h);
  h.set_wash(0.3);
  const bool changed = own_paint(h).pixel(5, 5) != compact_bare.pixel(5, 5);
  EXPECT_EQ(changed, !GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothLooks, WashPaint, ::testing::Values(true, false));

TEST_F(HeaderTest, ASecondCelebrationRestartsFromZero) {
  SummaryHeader h;
  h.celebrate_day();
  QPointer<QVariantAnimation> first = h.wash_animation();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration(), 1500);
  EXPECT_EQ(first->easingCurve().type(), QEasingCurve::OutCubic);
  header_test::hold_at(first, 0.5);
  EXPECT_NEAR(h.wash(), 0.5, 0.01);
  h.celebrate_day();
  header_test::drop_stopped_animations();
  EXPECT_FALSE(first);
  ASSERT_TRUE(h.wash_animation());
  EXPECT_EQ(h.wash_animation()->currentTime(), 0);
}

TEST_F(HeaderTest, ApplyThemeRecoloursLegendsAndHairlinesNotNumbers) {
  SummaryHeader h;
  models::OverviewStats s = percents(20, 20, 20);
  s.remaining_today_minutes = 30;
  h.render(s, {}, false, 0, std::nullopt);
  const QString old_today = theme::colors().TODAY;
  theme::apply_theme(qApp, QStringLiteral("ember"));
  ASSERT_NE(theme::colors().TODAY, old_today);
  h.apply_theme();
  EXPECT_EQ(h.legend(0)->dot()->color(), theme::colors().TODAY);
  EXPECT_EQ(h.block("left")->color(), old_today);
  h.rule()->ensurePolished();
  EXPECT_TRUE(h.rule()->styleSheet().contains(theme::current_tokens().line));
  h.render(s, {}, false, 0, std::nullopt);
  EXPECT_EQ(h.block("left")->color(), theme::colors().TODAY);
  QFont f = h.font();
  f.setPixelSize(13);
  EXPECT_EQ(h.sub()->maximumHeight(), 3 * QFontMetrics(f).lineSpacing() + 2);
}

}  // namespace

// ---- In the main window ----------------------------------------------------------------------

namespace {

// A library the window shows: a small one and a large one, whose wider numbers leave the words
// less room.
struct Library {
  const char* name;
  library_fixture::Spec spec;
  bool long_titles;  // its titles lengthened too, so the sentence must be cut somewhere
  int whole_from;    // the least width of the window that shows the headline whole
};

void PrintTo(const Library& l, std::ostream* os) { *os << l.name; }

class HeaderInWindow : public window_testing::WindowFixture, public ::testing::WithParamInterface<Library> {
 protected:
  HeaderInWindow() { parts_ = main_window::default_parts(); }
  // The window at `width` once its figures arrived and its layouts settled.
  void settle_at(int width) {
    window->resize(width, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main_window::MainWindowTestAccess::figures_awaited(*window); }, 10000));
    for (int turn = 0; turn < 4; ++turn) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    ASSERT_EQ(window->width(), width);
  }
};

// The sidebar takes its share of the window: at the least window's width the header's words
// column is narrow, and still shows the headline and the sentence, cut to fit when the titles
// it quotes are long. The numbers give the headline the room they hold beyond their figures,
// so over the small library it shows whole from the least window to a wide screen, over the
// large one from a laptop's (the least window cuts it); and widened 2 px at a time where
// the compact header comes to show its legend, the legend waits until the headline still fits
// beside it (the small library's board from 1222 px, the large one's from 1250), so no step
// cuts a headline that was whole. The legend follows the headline's text there, so the header
// keeps one height in each tier, legend or not.
TEST_P(HeaderInWindow, TheWordsShowAtTheWindowsWidths) {
  const Library& library = GetParam();
  library_fixture::fill(*store, library.spec);
  main_window::MainWindow& w = open();
  w.show();
  auto* h = dynamic_cast<SummaryHeader*>(w.overview());
  ASSERT_TRUE(h);
  std::vector<int> widths = {1040, 1126};
  for (int width = 1160; width <= 1270; width += 2) widths.push_back(width);
  widths.insert(widths.end(), {1280, 1366, 1440, 1920});
  const std::string list = store->genres().front().id;
  std::map<std::pair<bool, bool>, int> heights;  // by page and tier: the board or not, compact or not
  for (const bool long_titles : {false, library.long_titles}) {
    bool cut = false;  // somewhere the sentence ends in "…"
    if (long_titles)
      for (const auto& t : store->tasks())
        store->update_task(t.id, {.title = t.title + ", with the figures from every team and the notes"});
    for (const bool board : {true, false}) {
      w._on_rail_genre(board ? std::nullopt : std::optional<std::string>(list));
      bool legend = false;  // the legend showed at a narrower width
      for (const int width : widths) {
        SCOPED_TRACE(std::string(long_titles ? "long titles, " : "") + (board ? "the board at " : "a list's page at ") +
                     std::to_string(width));
        settle_at(width);
        ASSERT_TRUE(h->stats_row()->isVisible());
        expect_words_read(*h);
        if (width >= library.whole_from) EXPECT_EQ(h->title()->shown(), h->title()->text());
        // Once shown, the legend stays as the window widens.
        EXPECT_TRUE(!legend || h->legend_host()->isVisible());
        legend = h->legend_host()->isVisible();
        EXPECT_EQ(heights.try_emplace({board, h->tier_compact()}, h->height()).first->second, h->height());
        cut = cut || h->sub()->text() != h->sub()->full_text();
      }
    }
    if (long_titles) EXPECT_TRUE(cut);
    if (!library.long_titles) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, HeaderInWindow,
                         ::testing::Values(Library{"small", {3, 12}, true, 1040}, Library{"large", {6, 1500}, false, 1126}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
