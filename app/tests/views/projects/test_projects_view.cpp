/*
 * Checks the page as a whole: which projects get a card, under which heading and in what order,
 * and when the column is built, dropped and built again. Most tests hand a flat list of tasks to
 * render() and read the column back as short strings, so a whole layout is compared at once.
 * Replaced widgets are only scheduled for deletion, so tests flush those deletions when they need
 * the old ones gone. The theme tests also depend on whether the page is shown and on when the
 * event loop runs, since a theme change empties the column at once and the rebuild comes later.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "look/theme.h"

#include "system/prefs.h"
#include "tests/views/projects/project_page_test_support.h"
#include "views/projects/new_project_button.h"
#include "views/projects/project_card.h"
#include "views/projects/projects_view.h"
#include "widgets/check.h"

namespace {

using namespace project_page_test;
using projects_view::ProjectsView;

class ProjectsPage : public card_test::CardTest {
 protected:
  // The column top to bottom: "button", "Active · 3", "note:<text>", "card:<id>", "stretch".
  static std::vector<std::string> column(const ProjectsView& view) {
    std::vector<std::string> out;
    QVBoxLayout* root = view.column();
    // An item without a widget is the stretch. Cards are named by their title, so tests that
    // compare columns give each project a title of its own. A label counts as a note if it wraps
    // or has the note's top margin of 40; other labels are taken as headings.
    for (int i = 0; i < root->count(); ++i) {
      QWidget* w = root->itemAt(i)->widget();
      if (!w) out.push_back("stretch");
      else if (qobject_cast<NewProjectButton*>(w)) out.push_back("button");
      else if (auto* card = qobject_cast<project_card::ProjectCard*>(w))
        out.push_back("card:" + card->head()->title_text().text().toStdString());
      else if (auto* label = qobject_cast<QLabel*>(w))
        out.push_back((label->wordWrap() || label->contentsMargins().top() == 40 ? "note:" : "") +
                      label->text().toStdString());
    }
    return out;
  }
  views::GenreMap genres{{"g1", card_test::work()}};
};

// A theme may be applied before there is any data. Nothing is built then, not even the button or
// the empty note.
TEST_F(ProjectsPage, IsEmptyUntilTheFirstRender) {
  ProjectsView view;
  view.apply_theme();
  EXPECT_EQ(view.column()->count(), 0);
}

TEST_F(ProjectsPage, BuildsTheColumnForEachMixOfActiveAndFinished) {
  const std::string empty_note = "note:" + projects_view::EMPTY_NOTE.toStdString();
  const std::string finished_note = "note:" + projects_view::ALL_FINISHED_NOTE.toStdString();
  models::Task done_project = project("F1", "F1");
  done_project.completed = true;  // finished though a session is open
  // Two ways to be finished: F1 is marked completed although f1 is still open, and F2 is not
  // marked but its only session is done.
  const std::vector<models::Task> finished{done_project, session("f1", "F1"), project("F2", "F2"),
                                           session("f2", "F2", nullptr, true)};
  std::vector<models::Task> active{project("A1", "A1"), session("a1", "A1"), project("A2", "A2"),
                                   session("a2", "A2"), project("A3", "A3"), session("a3", "A3")};
  std::vector<models::Task> both = active;
  both.insert(both.end(), finished.begin(), finished.end());
  models::Task lone = project("L", "Lone");  // no sessions: no card
  models::Task nested = project("N", "Nested");
  nested.parent_id = "A1";  // flagged, yet a session itself
  struct Case {
    const char* name;
    std::vector<models::Task> tasks;
    bool hide;
    std::vector<std::string> column;
  };
  const std::vector<std::string> active_cards{"card:A1", "card:A2", "card:A3"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Hidden finished projects leave no heading or note as long as active ones are shown. With
  // nothing active, a note takes their place, and it differs from the one for having no projects
  // at all.
  const Case cases[] = {
      {"no project", {lone}, false, {"button", empty_note, "stretch"}},
      {"active only", active, false, with(with({"button", "Active \u00B7 3"}, active_cards), {"stretch"})},
      {"both shown", both, false,
       with(with({"button", "Active \u00B7 3"}, active_cards), {"Finished \u00B7 2", "card:F1", "card:F2", "stretch"})},
      {"both, finished hidden", both, true, with(with({"button", "Active \u00B7 3"}, active_cards), {"stretch"})},
      {"finished only", finished, false, {"button", "Finished \u00B7 2", "card:F1", "card:F2", "stretch"}},
      {"finished only, hidden", finished, true, {"button", finished_note, "stretch"}},
  };
  // One page serves all the cases, so each render must also clear away the column of the case
  // before it.
  ProjectsView view;
  for (const Case& c : cases) {
    std::vector<models::Task> tasks = c.tasks;
    // Added to every case: a project with a parent must never get a card or be counted in a
    // heading.
    tasks.push_back(nested);
    view.render(tasks, genres, c.hide);
    flush_deletes();
    EXPECT_EQ(column(view), c.column) << c.name;
  }
  view.render({}, genres, false);
  QLabel* note = qobject_cast<QLabel*>(view.column()->itemAt(1)->widget());
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->wordWrap());
  EXPECT_EQ(note->alignment(), Qt::AlignCenter);
  EXPECT_EQ(note->contentsMargins(), QMargins(10, 40, 10, 0));
}

TEST_F(ProjectsPage, OrdersActiveProjectsByTheirNextDatedOpenSession) {
  // B and E fall on the same instant, as 11:00 at +02:00 is 09:00 UTC, and keep the order of the
  // input. C's only date belongs to a finished session, so C sorts with the undated D, again in
  // input order.
  const std::vector<models::Task> tasks{
      project("A", "A"), session("a1", "A", "2026-03-05T09:00:00+00:00"),
      project("C", "C"), session("c1", "C"), session("c2", "C", "2026-03-03T09:00:00+00:00", true),
      project("B", "B"), session("b1", "B", "2026-03-04T09:00:00+00:00"),
      project("D", "D"), session("d1", "D"),
      project("E", "E"), session("e1", "E", "2026-03-04T11:00:00+02:00"),  // B's instant
  };
  const projects_view::Groups g = projects_view::group_projects(tasks);
  std::vector<std::string> order;
  for (const auto& e : g.active) order.push_back(e.project->id);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "E", "A", "C", "D"}));
  ASSERT_EQ(g.active[3].sessions.size(), 2u);
  EXPECT_EQ(g.active[3].sessions[0]->id, "c2");  // dated first, whatever its state
}

TEST_F(ProjectsPage, SpacesTheColumnByTheCardDensityAtEachRender) {
  ProjectsView view;
  const std::vector<models::Task> tasks{project("A"), session("a1", "A")};
  view.render(tasks, genres, false);
  EXPECT_EQ(view.column()->spacing(), 12);
  // The page is not told of the new density; the next render has to pick it up.
  task_card::set_density(std::string(prefs::CARD_DENSITY_COMPACT));
  view.render(tasks, genres, false);
  EXPECT_EQ(view.column()->spacing(), 8);
}

TEST_F(ProjectsPage, TheBarAsksForANewProjectAndARenderInsideACardsSignalIsSafe) {
  ProjectsView view;
  const std::vector<models::Task> tasks{project("A"), session("a1", "A"), project("Z"), session("z1", "Z")};
  view.render(tasks, genres, false);
  QSignalSpy asked(&view, &views::ProjectsViewBase::new_project_requested);
  qobject_cast<NewProjectButton*>(view.column()->itemAt(0)->widget())->click();
  EXPECT_EQ(asked.count(), 1);
  // The owner renders inside the tick's own signal, as a completed task refreshes the window.
  int renders = 0;
  // The tick's signal reaches the page's owner while the card's own click handler is still
  // running. Deleting the card right there would pull it away from under that handler, so render()
  // may take it out of the column but must leave its deletion to the event loop.
  QObject::connect(&view, &views::ProjectsViewBase::toggled, &view, [&](const QString&, bool) {
    view.render(tasks, genres, false);
    ++renders;
  });
  auto* card = qobject_cast<project_card::ProjectCard*>(view.column()->itemAt(2)->widget());
  ASSERT_NE(card, nullptr);
  QPointer<project_card::ProjectCard> old(card);
  card->rows().front()->check()->click();
  EXPECT_EQ(renders, 1);
  EXPECT_TRUE(old);  // deleted only by the event loop
  flush_deletes();
  EXPECT_FALSE(old);
}

// A theme change sets the application palette before its style sheet: the page's widgets go at
// the palette, so the sheet restyles none of them, and the column comes back from the last data.
TEST_F(ProjectsPage, ANewThemeDropsTheColumnBeforeItsSheetAndBuildsItAgain) {
  const std::vector<models::Task> tasks{project("A", "A"), session("a1", "A"), project("B", "B"), session("b1", "B")};
  const std::vector<std::string> shown{"button", "Active \u00B7 2", "card:A", "card:B", "stretch"};
  const QString other = theme::THEMES().back().id;
  theme::apply_theme(qApp, QStringLiteral("moonlight"));  // the style and font a first theme sets once
  ProjectsView view;
  view.render(tasks, genres, false);
  flush_deletes();
  // The page has to be shown, as a hidden one is not built again after a theme change.
  view.show();
  QPointer<QWidget> card = view.column()->itemAt(2)->widget();
  QPointer<QWidget> bar = view.column()->itemAt(0)->widget();
  int restyled = 0;
  // Watches the whole application and counts style changes that reach the card or a widget inside
  // it. The watched pointer clears itself when the card is deleted, so only changes during the
  // card's life count. Returning false lets every event go on to its receiver.
  struct StyleCount : QObject {
    int* count;
    QPointer<QWidget> watched;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::StyleChange && watched && (o == watched || watched->isAncestorOf(qobject_cast<QWidget*>(o))))
        ++*count;
      return false;
    }
  } counter;
  counter.count = &restyled;
  counter.watched = card;
  qApp->installEventFilter(&counter);
  theme::apply_theme(qApp, other);
  qApp->removeEventFilter(&counter);
  EXPECT_FALSE(card);  // deleted, not merely hidden
  EXPECT_FALSE(bar);
  EXPECT_EQ(restyled, 0);
  // The new column is only queued at this point, so it stays empty until events are processed.
  EXPECT_EQ(view.column()->count(), 0);
  view.apply_theme();  // the window's call after the sheet builds nothing twice
  EXPECT_EQ(view.column()->count(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(column(view), shown);
  // The window's own render comes first: the queued one finds nothing left to do.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  // Hiding finished projects changes nothing here, as none is finished, so the column can be
  // compared with the same list.
  view.render(tasks, genres, true);
  QPointer<QWidget> rendered = view.column()->itemAt(2)->widget();
  QCoreApplication::processEvents();
  // If the queued rebuild still ran after this render, it would replace this card and clear the
  // pointer.
  EXPECT_TRUE(rendered);
  EXPECT_EQ(column(view), shown);

  // A hidden page stays empty until it is shown.
  view.hide();
  theme::apply_theme(qApp, other);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.column()->count(), 0);
  // Showing the page builds the column at once: it is read back without processing any events in
  // between.
  view.show();
  EXPECT_EQ(column(view), shown);
}

TEST_F(ProjectsPage, APaletteChangeInsideACardsSignalDeletesTheColumnOnlyThroughTheEventLoop) {
  const std::vector<models::Task> tasks{project("A"), session("a1", "A")};
  ProjectsView view;
  view.render(tasks, genres, false);
  flush_deletes();
  view.show();
  auto* card = qobject_cast<project_card::ProjectCard*>(view.column()->itemAt(2)->widget());
  ASSERT_NE(card, nullptr);
  QPointer<project_card::ProjectCard> old(card);
  // The tick is the widget whose click is being handled when the theme changes, so it is the one
  // that must still exist when the slot returns.
  QPointer<CircleCheck> tick(card->rows().front()->check());
  bool alive_inside = false;
  QObject::connect(&view, &views::ProjectsViewBase::toggled, &view, [&](const QString&, bool) {
    // A synced theme arriving while the window answers the tick, say.
    theme::apply_theme(qApp, theme::THEMES().back().id);
    // Inside the signal the column is already empty and the tick hidden, yet the tick itself still
    // lives. In the test before this one, where no card signal was running, the card was gone as
    // soon as the theme was applied.
    alive_inside = tick && !tick->isVisible() && view.column()->count() == 0;
  });
  tick->click();
  EXPECT_TRUE(alive_inside);
  EXPECT_TRUE(old);
  flush_deletes();
  EXPECT_FALSE(old);
  // The rebuild is queued separately from the deletions, so flushing those does not bring the
  // column back; processing events does.
  QCoreApplication::processEvents();
  EXPECT_EQ(column(view).size(), 4u);  // button, heading, card, stretch
}

}  // namespace
