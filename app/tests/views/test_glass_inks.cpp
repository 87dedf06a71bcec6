// Secondary inks on glass, measured as the eye meets them: a board column of glass on the
// window's background holding a list with an overdue card (its minutes, "2 days ago", a purple
// list name and notes) and its "Completed · N" caption, and a calendar week on its glass panel
// with a day's hours. Each ink is read off the rendered picture against the glass beside it;
// the overdue date, which keeps its red, against the fill of its chip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "look/glass_card.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "tests/views/tasks/task_list_test_support.h"
#include "views/calendar/calendar_day_cell.h"
#include "views/calendar/calendar_grid.h"
#include "widgets/controls.h"

namespace {

using namespace list_test;

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { theme::paint_window_background(this); }
};

// The least contrast between the strongest ink in `area` and the glass right of it, row by row:
// the glass lightens toward a panel's top, so each text row is held against its own ground.
double measured(const QImage& shot, const QRect& area) {
  double least = 21.0;
  const int ground_x = area.right() + 4;
  for (int y = area.top() + 2; y <= area.bottom() - 2; ++y) {
    const QColor ground = shot.pixelColor(ground_x, y);
    double best = 1.0;
    for (int x = area.left(); x <= area.right(); ++x) best = std::max(best, controls::contrast(shot.pixelColor(x, y), ground));
    // Rows the glyphs miss (between lines) say nothing.
    if (best > 1.2) least = std::min(least, best);
  }
  return least;
}

class GlassInks : public card_test::CardTest {};

TEST_F(GlassInks, EverySecondaryInkReadsThreeToOneOnTheGlassOfEveryTheme) {
  models::Genre purple = card_test::work();
  purple.color = "#7E57C2";
  models::Task late = card_test::overdue_task("late");
  late.description = "Ask about the radiator in the bedroom.";
  const std::vector<models::Task> tasks = {late, done(task("d1", "Done one"), "2026-03-04T10:00:00+00:00"),
                                           done(task("d2", "Done two"), "2026-03-04T10:00:00+00:00")};
  for (const bool tahoe : {true, false}) {
    for (const theme::ThemeTokens& tokens : theme::THEMES()) {
      SCOPED_TRACE(tokens.id.toStdString() + (tahoe ? " glass" : " minimal"));
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, tokens.id);
      Window window;
      window.resize(1220, 620);
      auto* column = new GlassCard(&window, {.radius = 26.0});
      column->setGeometry(12, 12, 420, 360);
      auto* view = new task_list::TaskListView(column);
      view->setGeometry(12, 12, 396, 336);
      view->set_tasks(tasks, {{"g1", purple}}, true, false);
      auto* grid = new CalendarGrid({}, 1, &window);
      grid->setGeometry(12, 384, 1190, 200);
      calendar_view::CalendarDay info;
      info.day = views::Day{date::year(2026), date::month(3), date::day(3)};
      info.label = "Tue";
      info.minutes = 90;
      auto* cell = new DayCell(info, calendar_view::WEEK, 90, grid);
      grid->add(cell, 0);
      cell->finish();
      window.show();
      QApplication::processEvents();
      view->resize(view->size());
      QApplication::processEvents();

      const QList<TaskCard*> shown = cards(*view);
      ASSERT_FALSE(shown.isEmpty());
      TaskCard* card = shown.front();
      ASSERT_EQ(card->task_id(), "late");
      const QImage shot = window.grab().toImage();
      auto on_window = [&window](const QWidget* w, const QRect& r) { return QRect(w->mapTo(&window, r.topLeft()), r.size()); };
      std::vector<std::pair<QString, QRect>> inks;
      for (std::size_t i = 0; i < card->face().chips.size(); ++i)
        inks.emplace_back(card->face().chips[i].text.text(), on_window(card, card->parts().chips[i]));
      inks.emplace_back("notes", on_window(card, card->parts().notes));
      QLabel* caption = nullptr;
      for (QWidget* w : view->shown_widgets())
        if (auto* label = qobject_cast<QLabel*>(w)) caption = label;
      ASSERT_TRUE(caption);
      EXPECT_EQ(caption->text(), "Completed \u00b7 2");
      const QRect text = caption->contentsRect();
      inks.emplace_back("completed", on_window(caption, QRect(text.left(), text.top(),
                                                             caption->fontMetrics().horizontalAdvance(caption->text()),
                                                             text.height())));
      ASSERT_TRUE(cell->load_shown()) << cell->width() << " " << cell->header_need() << " " << cell->load_text().toStdString();
      inks.emplace_back("hours", on_window(cell, cell->load_rect()));
      ASSERT_EQ(inks.size(), 6u) << "minutes, overdue, list, notes, then the caption and the hours";

      const QString overdue = card->face().chips[1].text.text();
      ASSERT_EQ(overdue, "2 days ago");
      for (const auto& [what, area] : inks) {
        if (tahoe && what == overdue) continue;  // read against its own fill below
        const double ratio = measured(shot, area);
        if (tahoe) {
          EXPECT_GE(ratio, 3.0) << what.toStdString();
        }
      }
      // Overdue keeps its red in both looks; on glass it stands on a fill of its own that it reads
      // 3:1 on, painted under it.
      EXPECT_EQ(card->chip_color(1), QColor(theme::colors().DANGER));
      if (const std::optional<QColor> fill = card->chip_fill(1)) {
        EXPECT_TRUE(tahoe);
        EXPECT_GE(controls::contrast(card->chip_color(1), *fill), 3.0);
        const QRect area = inks[1].second;
        const QColor under = shot.pixelColor(area.left() - 1, area.center().y());
        EXPECT_LE(std::abs(under.red() - fill->red()) + std::abs(under.green() - fill->green()) +
                      std::abs(under.blue() - fill->blue()),
                  12)
            << under.name().toStdString() << " " << fill->name().toStdString();
      } else if (tahoe) {
        EXPECT_GE(measured(shot, inks[1].second), 3.0) << "overdue, on glass dark enough for it";
      }
      // The minimal look paints the theme's own inks, as it always did.
      if (!tahoe) {
        const theme::ColorVars& c = theme::colors();
        EXPECT_EQ(card->chip_color(0), QColor(c.TEXT_MUTED));
        EXPECT_FALSE(card->chip_fill(1));
        EXPECT_EQ(card->notes_color(), QColor(c.TEXT_MUTED));
        EXPECT_EQ(caption->palette().color(caption->foregroundRole()), QColor(c.TEXT_DIM));
      }
    }
  }
}

// The glass under a text is every panel painted behind it; the rule mixes no more than it must.
TEST_F(GlassInks, TheRuleCountsThePanelsAndMixesJustEnough) {
  theme::set_tahoe(true);
  theme::apply_theme(qApp, QStringLiteral("aurora"));
  const theme::ThemeTokens& t = theme::current_tokens();
  QWidget plain;
  GlassCard column;
  auto* inner = new QWidget(&column);
  auto* card = new GlassCard(inner);
  EXPECT_EQ(controls::glass_depth(&plain), 0);
  EXPECT_EQ(controls::glass_depth(inner), 1);
  EXPECT_EQ(controls::glass_depth(card), 2);
  const QColor muted(t.text_muted);
  EXPECT_EQ(controls::glass_ink(muted, &plain), muted) << "no glass, nothing to mix";
  for (int panels : {1, 2}) {
    const QColor ground = glass_paint::glass_ground(t, panels);
    const QColor ink = glass_paint::on_glass(muted, t, true, panels);
    EXPECT_GE(controls::contrast(ink, ground), 3.0) << panels;
    EXPECT_EQ(glass_paint::on_glass(muted, t, false, panels), muted) << "the minimal look keeps it";
    if (controls::contrast(muted, ground) >= 3.0) {
      EXPECT_EQ(ink, muted) << panels << ": it reads already";
      continue;
    }
    int step = 0;  // in 64ths toward the text colour
    while (step <= 64 && controls::_lerp(muted, QColor(t.text), step / 64.0) != ink) ++step;
    ASSERT_LE(step, 64);
    EXPECT_LT(controls::contrast(controls::_lerp(muted, QColor(t.text), (step - 1) / 64.0), ground), 3.0)
        << panels << ": the least mix";
  }
  // Each panel adds its fill and wash: two are lighter than one, one lighter than the window.
  EXPECT_GT(glass_paint::glass_ground(t, 2).lightness(), glass_paint::glass_ground(t, 1).lightness());
  EXPECT_GT(glass_paint::glass_ground(t, 1).lightness(), QColor(t.bg).lightness());
  EXPECT_EQ(controls::glass_ink(muted, card), glass_paint::on_glass(muted, t, true, 2));
}

}  // namespace
