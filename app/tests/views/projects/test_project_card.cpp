/*
 * Checks one project card with its head, session rows and gear menu, then the same card inside a
 * page that renders again while the card is still handling a click. Most tests build a card
 * through the fixture, with made-up progress figures, and read its texts, inks and rectangles or a
 * painted picture. What the user does leaves the card through the page's signals, so spies sit on
 * the page and not on the card. The gear menu is answered by a replacement runner, so no real menu
 * has to open. The last two tests render through the page itself and run the pending deletions in
 * the middle of a call.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include "system/prefs.h"
#include "tests/views/projects/project_page_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/projects/project_card.h"
#include "views/projects/projects_view.h"
#include "widgets/check.h"
#include "widgets/gear_button.h"

namespace {

using namespace project_page_test;
using project_card::ProjectCard;

class ProjectCardTest : public card_test::CardTest {
 protected:
  // The menu runner is static and the tests' runners capture their own locals by reference. Left
  // in place, it would outlive those locals and reach into the next test.
  void TearDown() override {
    TaskCard::set_menu_runner(nullptr);
    CardTest::TearDown();
  }
  std::unique_ptr<ProjectCard> card(const models::Task& p, const std::optional<models::Genre>& genre,
                                    const std::vector<models::Task>& sessions, const stats::ProjectProgress& progress) {
    // The card is given pointers to the sessions, so they are first copied into a member that
    // outlives the caller's temporary list. A second call overwrites that member, so let go of one
    // card before building the next, as the loops here do by scope.
    sessions_ = sessions;
    std::vector<const models::Task*> pointers;
    for (const auto& s : sessions_) pointers.push_back(&s);
    auto c = std::make_unique<ProjectCard>(p, genre, pointers, progress, &view);
    c->resize(420, c->sizeHint().height());
    // The card is never shown, so its layout is run by hand; the rectangles read later would
    // otherwise not be set yet.
    c->layout()->activate();
    return c;
  }
  std::vector<models::Task> sessions_;
  projects_view::ProjectsView view;
};

// The figures are set directly and not worked out from any sessions, so a test can pair a card
// with whatever progress it needs.
stats::ProjectProgress progress(int percent, int remaining, int done, int total) {
  stats::ProjectProgress p;
  p.percent = percent;
  p.remaining_minutes = remaining;
  p.completed_sessions = done;
  p.total_sessions = total;
  return p;
}

TEST_F(ProjectCardTest, SummarisesProgressAndEndsWithTheDueDay) {
  models::Task p = project("P");
  EXPECT_EQ(project_card::summary_text(p, progress(40, 90, 2, 5)),
            QStringLiteral("40% done  \u00B7  1h 30m left  \u00B7  2 of 5 sessions"));
  // The tests' clock stands at noon on 4 March 2026, which makes the 5th tomorrow. The due part is
  // added only when the project has a due date.
  p.due_at = at("2026-03-05T00:00:00+00:00");
  EXPECT_EQ(project_card::summary_text(p, progress(40, 90, 2, 5)),
            QStringLiteral("40% done  \u00B7  1h 30m left  \u00B7  2 of 5 sessions  \u00B7  due Tomorrow"));
}

// The rows run the core's rules in process: the same answers as the commands, in any zone.
TEST_F(ProjectCardTest, DueTextsOverdueAndLengthsMatchTheCoresCommands) {
  const timefmt::AwareDateTime now = at(card_test::NOW);
  const char* dues[] = {
      "2026-03-04T00:00:00+00:00",  // today, whole day: not overdue
      "2026-03-03T00:00:00+00:00",  // yesterday, whole day
      "2026-03-04T11:59:00+00:00",  // a minute ago
      "2026-03-04T12:00:00+00:00",  // this instant
      "2026-03-04T12:01:00+00:00",
      "2026-03-05T09:00:00+00:00",  // tomorrow at the date-only hour
      "2026-03-04T23:30:00-05:00",  // another offset: tomorrow here
      "2026-02-20T17:00:00+00:00",
      "2026-03-12T17:00:00+00:00",
      "2027-01-02T08:00:00+00:00",
  };
  // The expected answers come from timefmt and not from literals, so a change of rule there shows
  // up here if the card's own version does not follow. The list goes round the edges: whole days,
  // the minute before and after now, and 23:30 at -05:00, which is 04:30 UTC on the next day.
  for (const char* iso : dues) {
    const timefmt::AwareDateTime due = at(iso);
    EXPECT_EQ(project_card::due_text(due, now).toStdString(), timefmt::format_due(due, now)) << iso;
    EXPECT_EQ(project_card::is_overdue(due, now), timefmt::is_overdue(due, now, false)) << iso;
  }
  for (std::int64_t minutes : {0, 1, 45, 60, 90, 1440, 100000})
    EXPECT_EQ(project_card::minutes_text(minutes).toStdString(), timefmt::format_minutes_chip(minutes)) << minutes;
}

TEST_F(ProjectCardTest, NumbersItsSessionsAndColoursThemByState) {
  const theme::ColorVars& c = theme::colors();
  const QString green = QColor(QString::fromStdString(card_test::work().color)).name();
  // One session for each state: late and open, late but done, and open without a date.
  const std::vector<models::Task> sessions{
      session("s1", "P", "2026-03-02T09:00:00+00:00", false, 45),  // overdue
      session("s2", "P", "2026-03-01T09:00:00+00:00", true, 90),   // done, never overdue
      session("s3", "P", nullptr, false, 60),
  };
  struct Want {
    QString number, due, minutes;
    QString number_ink, due_ink;
    bool struck, checked;
  };
  // An empty due means that the text is not compared for that row, only its ink and strike-out.
  // Being done wins over being late: s2 has the older date, yet it is dim and struck through, not
  // in the overdue colour.
  const Want want[] = {
      {"#1", "", "45m", green, c.TODAY, false, false},
      {"#2", "", "1h 30m", c.TEXT_DIM, c.TEXT_DIM, true, true},
      {"#3", "No date", "1h", green, c.TEXT, false, false},
  };
  // The figures agree with the sessions: 45 + 60 = 105 minutes are still open, and one of three is
  // done.
  auto built = card(project("P"), card_test::work(), sessions, progress(33, 105, 1, 3));
  const auto rows = built->rows();
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* row = rows[i];
    EXPECT_EQ(row->number_text().text(), want[i].number) << i;
    if (!want[i].due.isEmpty()) {
      EXPECT_EQ(row->due_text().text(), want[i].due) << i;
    }
    EXPECT_EQ(row->minutes_text().text(), want[i].minutes) << i;
    EXPECT_EQ(QColor(row->number_ink().color).name(), QColor(want[i].number_ink).name()) << i;
    EXPECT_EQ(QColor(row->due_ink().color).name(), QColor(want[i].due_ink).name()) << i;
    EXPECT_EQ(row->due_text().font().strikeOut(), want[i].struck) << i;
    EXPECT_EQ(row->check()->isChecked(), want[i].checked) << i;
    EXPECT_EQ(row->check()->property("done").toBool(), want[i].checked) << i;
    EXPECT_EQ(row->edit_link()->text(), QStringLiteral("Edit"));
  }
  // The row paints its texts where it says: the overdue day in the accent, not the danger colour.
  const QImage image = widget_test::paint(*rows[0]);
  const QRect due = rows[0]->due_rect();
  bool accent_ink = false;
  // Looks for a single pixel near the accent in the first 40 columns of the due text and stops at
  // the first hit. The edges of letters are blended with the background, so no fixed pixel could
  // be relied on.
  for (int x = due.left(); x < due.left() + 40 && !accent_ink; ++x)
    for (int y = due.top(); y <= due.bottom() && !accent_ink; ++y)
      accent_ink = look_test::near_color(image.pixelColor(x, y), QColor(c.TODAY), 10);
  EXPECT_TRUE(accent_ink);
}

TEST_F(ProjectCardTest, WithoutAListTheBarAndNumbersTakeTheTodayColour) {
  const theme::ColorVars& c = theme::colors();
  // Two ways to have no usable colour: no list at all, and a list whose colour cannot be read.
  // Both fall back to the Today colour, but the second still shows its list's text in the head.
  for (const std::optional<models::Genre>& genre : {std::optional<models::Genre>{}, std::optional<models::Genre>{[] {
         models::Genre g = card_test::work();
         g.color = "red; background: url(x)";  // reads as no colour
         return g;
       }()}}) {
    auto built = card(project("P"), genre, {session("s1", "P")}, progress(50, 30, 0, 1));
    EXPECT_EQ(built->head()->accent(), c.TODAY);
    EXPECT_EQ(built->head()->genre_text().has_value(), genre.has_value());
    EXPECT_EQ(QColor(built->rows()[0]->number_ink().color).name(), QColor(c.TODAY).name());
    const QImage image = widget_test::paint(*built->head());
    const QRectF bar = built->head()->bar_rect();
    // At 50 percent the left half of the bar is filled, so a point 20 px in from the left shows
    // the fill and not the track.
    EXPECT_TRUE(look_test::near_color(image.pixelColor(int(bar.left() + 20), int(bar.center().y())), QColor(c.TODAY), 12));
  }
}

TEST_F(ProjectCardTest, FollowsTheCardDensity) {
  struct Case {
    std::optional<std::string> density;
    QMargins margins;
    double radius;
    int spacing, title_px;
    QMargins row_margins;
    int row_spacing;
  };
  const Case cases[] = {
      {std::nullopt, {20, 16, 20, 16}, 22.0, 10, 17, {0, 2, 0, 2}, 10},
      {std::string(prefs::CARD_DENSITY_COMPACT), {14, 10, 14, 10}, 14.0, 4, 15, {0, 0, 0, 0}, 8},
  };
  for (const Case& c : cases) {
    // The density has to be set before the card is built, since the margins, radius and font are
    // read from the finished card. No density gives the roomier measures.
    task_card::set_density(c.density);
    auto built = card(project("P"), card_test::work(), {session("s1", "P")}, progress(0, 60, 0, 1));
    EXPECT_EQ(built->body()->contentsMargins(), c.margins);
    EXPECT_EQ(built->radius(), c.radius);
    EXPECT_EQ(built->body()->spacing(), c.spacing);
    EXPECT_EQ(built->head()->title_text().font().pixelSize(), c.title_px);
    const auto* row = built->rows()[0];
    const QRect number = row->number_rect();
    // The number starts after the 22 px tick and one gap, so at 22 + 10 = 32 or, when compact, 22
    // + 8 = 30.
    EXPECT_EQ(number.left(), 22 + c.row_spacing);
    // The tick sets the least height of a row. With a due text 17 px high the row is 22 + 2 + 2 =
    // 26, or 22 when compact; a taller text makes the row grow.
    EXPECT_EQ(row->height(), std::max(22, row->due_text().natural_size().height()) + c.row_margins.top() +
                                 c.row_margins.bottom());
  }
}

TEST_F(ProjectCardTest, TicksAndEditsGoOutOnThePage) {
  auto built = card(project("P"), card_test::work(), {session("s1", "P"), session("s2", "P", nullptr, true)},
                    progress(50, 60, 1, 2));
  QSignalSpy toggled(&view, &views::ProjectsViewBase::toggled);
  QSignalSpy edit(&view, &views::ProjectsViewBase::edit_requested);
  // The signal carries the new state: ticking the open s1 sends true, and unticking the done s2
  // sends false.
  built->rows()[0]->check()->click();
  built->rows()[1]->check()->click();
  built->rows()[1]->edit_link()->click();
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_EQ(toggled[0], (QList<QVariant>{"s1", true}));
  EXPECT_EQ(toggled[1], (QList<QVariant>{"s2", false}));
  ASSERT_EQ(edit.count(), 1);
  EXPECT_EQ(edit[0][0].toString(), "s2");
}

TEST_F(ProjectCardTest, TheGearMenuEmitsTheChosenActionWithTheProjectsId) {
  auto built = card(project("P"), card_test::work(), {session("s1", "P")}, progress(0, 60, 0, 1));
  QStringList entries;
  QString pick;
  // Stands in for showing the menu: it notes the entries in order, with "-" for a separator, and
  // returns the action whose text equals pick. It reads pick by reference, so each round of the
  // loop below can choose another entry through the same runner.
  TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    entries.clear();
    QAction* chosen = nullptr;
    for (QAction* a : menu.actions()) {
      entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
      if (a->text() == pick) chosen = a;
    }
    return chosen;
  });
  std::vector<std::pair<QString, QSignalSpy*>> spies;
  QSignalSpy edit(&view, &views::ProjectsViewBase::edit_requested);
  QSignalSpy plan(&view, &views::ProjectsViewBase::plan_project_requested);
  QSignalSpy unproject(&view, &views::ProjectsViewBase::unproject_requested);
  QSignalSpy remove(&view, &views::ProjectsViewBase::delete_requested);
  const std::pair<QString, QSignalSpy*> cases[] = {{"Edit", &edit},
                                                   {QStringLiteral("Resplit project\u2026"), &plan},
                                                   {"Convert to regular task", &unproject},
                                                   {"Delete", &remove},
                                                   {"", nullptr}};
  for (const auto& [entry, spy] : cases) {
    pick = entry;
    const int before = edit.count() + plan.count() + unproject.count() + remove.count();
    built->head()->gear()->click();
    EXPECT_EQ(entries, (QStringList{"Edit", QStringLiteral("Resplit project\u2026"), "Convert to regular task", "-",
                                    "Delete"}));
    const int after = edit.count() + plan.count() + unproject.count() + remove.count();
    if (!spy) {
      EXPECT_EQ(after, before) << "dismissed";
      continue;
    }
    ASSERT_EQ(spy->count(), 1) << entry.toStdString();
    // Taking the signal off the spy leaves it empty again, and its first argument must be the
    // project's id, not a session's.
    EXPECT_EQ(spy->takeFirst()[0].toString(), "P");
  }
}

TEST_F(ProjectCardTest, ARenderWhileTheMenuRunsEndsItWithoutAChoice) {
  const std::vector<models::Task> tasks{project("P"), session("s1", "P")};
  const views::GenreMap genres{{"g1", card_test::work()}};
  view.render(tasks, genres, false);
  // With one active project the column is the button, the heading and then the card, hence index
  // 2.
  auto* card = qobject_cast<ProjectCard*>(view.column()->itemAt(2)->widget());
  ASSERT_NE(card, nullptr);
  QSignalSpy edit(&view, &views::ProjectsViewBase::edit_requested);
  bool ran = false;
  TaskCard::set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    // The action is picked before the render and returned after its menu has been deleted, so the
    // pointer is stale by then. The card must notice that its menu is gone and neither read the
    // action nor emit anything.
    QAction* first = menu.actions().front();
    view.render(tasks, genres, false);  // a sync came in
    flush_deletes();                    // the menu's own loop deletes the old card and its menu
    ran = true;
    return first;
  });
  card->head()->gear()->click();
  // Shows that the runner was really reached; without it, a gear that did nothing would also give
  // zero edits.
  EXPECT_TRUE(ran);
  EXPECT_EQ(edit.count(), 0);
}

TEST_F(ProjectCardTest, TheEditorsOwnLoopMayRenderThePageUnderTheCard) {
  const std::vector<models::Task> tasks{project("P"), session("s1", "P")};
  const views::GenreMap genres{{"g1", card_test::work()}};
  view.render(tasks, genres, false);
  QStringList opened;
  // The slot runs inside the card's own emit, and the card is deleted before that emit returns.
  // Code in the card that follows the emit must therefore not touch the card, its head or its
  // rows.
  QObject::connect(&view, &views::ProjectsViewBase::edit_requested, &view, [&](const QString& id) {
    opened << id;
    // The editor runs its own loop; saving refreshes the page inside it.
    QEventLoop loop;
    QTimer::singleShot(0, &view, [&] {
      view.render(tasks, genres, false);
      flush_deletes();
      loop.quit();
    });
    loop.exec();
  });
  TaskCard::set_menu_runner([](QMenu& menu, const QPoint&) { return menu.actions().front(); });
  // The card is looked up again for each click, because the render inside the first one replaced
  // it. The two clicks cover both ways to the editor, the gear menu and a session's link.
  qobject_cast<ProjectCard*>(view.column()->itemAt(2)->widget())->head()->gear()->click();
  qobject_cast<ProjectCard*>(view.column()->itemAt(2)->widget())->rows()[0]->edit_link()->click();
  EXPECT_EQ(opened, (QStringList{"P", "s1"}));
}

}  // namespace
