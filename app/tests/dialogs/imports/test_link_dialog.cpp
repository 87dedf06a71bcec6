// The link sheet: the item line and the proposed name, list, length and due; which dues count as
// the person's own; Add task, Make it a project, Enter and Esc; and the existing-task page's
// listing, narrowing, order, cap and note.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include "dialogs/imports/link_dialog.h"
#include "rules/imports_texts.h"
#include "rules/projects.h"
#include "tests/dialogs/dialog_test_support.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_field.h"
#include "widgets/plain.h"

namespace {

using dialog_testing::at;
using dialog_testing::genre;
using dialogs::LinkChoice;
using dialogs::LinkDialog;
using Json = corebridge::Json;

// Exercises the sheet that turns a calendar item into a new task, a project or a link to an
// existing task. An item goes in as JSON together with lists, defaults, suggestions and a source
// of tasks; the sheet proposes values, and choice, task_id and values() carry the person's
// decision out. Many checks read an unshown sheet directly, and those that need keys or an
// accepted result run exec() with a zero timer acting inside it. The existing-task page reads its
// source on first need, which the fixture's counter verifies.
models::Task task(const std::string& id, const std::string& title, const char* due = nullptr) {
  models::Task t;
  t.id = id;
  t.title = title;
  if (due) t.due_at = at(due);
  return t;
}

class LinkDialogTest : public dialog_testing::SheetTest {
 protected:
  // Dates fall where the sheet converts: 14:00 UTC is 9:00 in New York in winter.
  timefmt_testing::ScopedTz new_york{"America/New_York"};
  // The ampersand in R&D is deliberate test data: a widget that took it for a shortcut mark would
  // change the name.
  std::vector<models::Genre> lists = {genre("g1", "Inbox"), genre("g2", "R&D")};
  int reads = 0;

  std::unique_ptr<LinkDialog> sheet(Json item, dialogs::LinkOptions options = {},
                                    std::optional<std::vector<models::Genre>> genres = std::nullopt) {
    // An absent genres argument means the fixture's lists, while an empty vector is passed on as
    // it is, so a sheet with no lists at all can be built.
    return std::make_unique<LinkDialog>(&window, std::move(item), genres ? *genres : lists, std::move(options));
  }

  // A tasks source that counts its reads.
  std::function<std::vector<models::Task>()> counted(std::vector<models::Task> tasks) {
    // The tasks are captured by value because the sheet calls this long after the argument is
    // gone. The counter belongs to the fixture, so it goes on over all sheets of one test.
    return [this, tasks] {
      ++reads;
      return tasks;
    };
  }

  // The item line is recognised as the first label with a line break in it. The zero-width spaces
  // are taken out so the cases can be written as plain text.
  static QString item_line(const LinkDialog& d) {
    for (const QLabel* label : d.findChildren<QLabel*>())
      if (label->text().contains(QLatin1Char('\n'))) return label->text().remove(QChar(static_cast<char16_t>(imports_view::ZWSP)));
    return {};
  }
};

TEST_F(LinkDialogTest, ItemLineShowsTheCalendarTextOverCourseAndDue) {
  struct Case {
    const char* what;
    Json item;
    QString line;
  };
  // The due's wording comes from the same rule the sheet uses, so the cases check only how
  // summary, course and due are put together. The course is left out when the first line already
  // contains it.
  const QString due = imports_view::_due_text(at("2026-03-10T14:00:00Z"));
  const std::vector<Case> cases = {
      {"course inside the summary", {{"summary", "Essay 2 [HIST 101]"}, {"title", "Essay 2"}, {"course", "HIST 101"},
                                     {"due", "2026-03-10T14:00:00Z"}},
       "Essay 2 [HIST 101]\n" + due},
      {"course not in the summary", {{"summary", "Essay 2"}, {"title", "Essay 2"}, {"course", "HIST 101"},
                                     {"due", "2026-03-10T14:00:00Z"}},
       "Essay 2\nHIST 101  \u00B7  " + due},
      {"no course", {{"summary", "Essay 2"}, {"course", ""}, {"due", "2026-03-10T14:00:00Z"}}, "Essay 2\n" + due},
      {"empty summary: the title, and the course tested against it",
       {{"summary", ""}, {"title", "Quiz HIST 101"}, {"course", "HIST 101"}, {"due", "2026-03-10T14:00:00Z"}},
       "Quiz HIST 101\n" + due},
      {"no due", {{"summary", "Reading"}, {"title", "Reading"}}, "Reading\nNo due date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(item_line(*sheet(c.item)), c.line);
  }
}

TEST_F(LinkDialogTest, NameListAndTimeStartFromTheItemAndTheDefaults) {
  // The name falls back in steps: the title, then the summary when the title is empty, then
  // nothing.
  EXPECT_EQ(sheet({{"summary", "Essay 2 [HIST]"}, {"title", "Essay 2"}})->title_edit->text(), "Essay 2");
  EXPECT_EQ(sheet({{"summary", "Essay 2 [HIST]"}, {"title", ""}})->title_edit->text(), "Essay 2 [HIST]");
  EXPECT_EQ(sheet(Json::object())->title_edit->text(), "");
  QString emoji;
  // Each emoji takes two UTF-16 units, so 1001 of them make 2002. The name is cut to 2000 units,
  // which is 1000 whole emoji, and a name of exactly 2000 stays as it is.
  for (int i = 0; i < 1001; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
  EXPECT_EQ(sheet({{"title", emoji.toStdString()}})->title_edit->text(), emoji.left(2000));
  EXPECT_EQ(sheet({{"title", emoji.left(2000).toStdString()}})->title_edit->text(), emoji.left(2000));

  EXPECT_EQ(sheet({{"title", "x"}}, {.default_genre_id = "g2"})->genre_combo->currentText(), "R&D");
  // A default list that no longer exists falls back to the first list instead of leaving the box
  // without a choice.
  EXPECT_EQ(sheet({{"title", "x"}}, {.default_genre_id = "gone"})->genre_combo->currentText(), "Inbox");
  EXPECT_EQ(sheet({{"title", "x"}})->genre_combo->currentText(), "Inbox");
  // With no lists to choose from, the values carry no list id, so a caller must not count on one.
  EXPECT_FALSE(sheet({{"title", "x"}}, {}, std::vector<models::Genre>{})->values().genre_id.has_value());

  for (const auto& [minutes, caption] : std::vector<std::pair<int, QString>>{
           {30, "Default 30 min. One turn is an hour"}, {60, "Default 1 hour. One turn is an hour"}}) {
    auto d = sheet({{"title", "x"}}, {.default_minutes = minutes});
    EXPECT_EQ(d->minutes->value(), minutes);
    const std::vector<QString> texts = dialog_testing::label_texts(d.get());
    EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption.toStdString();
  }
}

// values().due has two layers. An empty outer optional means the due was not changed and the task
// follows the calendar; a filled outer one with an empty inner means the person removed the due; a
// filled inner one is the person's own time.
TEST_F(LinkDialogTest, OnlyAChangedDueBecomesThePersonsOwn) {
  // The clock stands at 12:00 UTC: 7:00 in New York.
  const QDateTime now_shown(QDate(2026, 3, 4), QTime(7, 0));
  {
    auto d = sheet({{"title", "x"}});
    EXPECT_FALSE(d->has_due->isChecked());
    EXPECT_FALSE(d->due->isEnabled());
    EXPECT_TRUE(d->due->with_time());
    EXPECT_EQ(d->due->dateTime(), now_shown);
    EXPECT_FALSE(d->values().due.has_value());
    // Ticking the box alone is a change when the item had no due: the proposed time becomes the
    // person's own without being edited. 7:00 at -05:00 is the clock's 12:00 UTC.
    d->has_due->setChecked(true);
    EXPECT_TRUE(d->due->isEnabled());
    ASSERT_TRUE(d->values().due.has_value());
    ASSERT_TRUE(d->values().due->has_value());
    EXPECT_EQ(**d->values().due, at("2026-03-04T07:00:00-05:00"));
  }
  {
    auto d = sheet({{"title", "x"}, {"due", "2026-11-02T19:30:00Z"}});
    EXPECT_TRUE(d->has_due->isChecked());
    // Daylight time has ended by 2 November, so 19:30 UTC shows as 14:30, five hours back.
    EXPECT_EQ(d->due->dateTime(), QDateTime(QDate(2026, 11, 2), QTime(14, 30)));
    EXPECT_FALSE(d->values().due.has_value());
    // Setting the same time again is no change: the due is compared with its starting value, not
    // marked as touched by an edit.
    d->due->setDateTime(d->due->dateTime());
    EXPECT_FALSE(d->due_changed());
    d->due->setDateTime(QDateTime(QDate(2026, 11, 3), QTime(14, 30)));
    EXPECT_EQ(**d->values().due, at("2026-11-03T14:30:00-05:00"));
    d->has_due->setChecked(false);
    // Unticking a due the item had counts as a change too, so the outer optional is filled and the
    // inner one empty.
    ASSERT_TRUE(d->values().due.has_value());
    EXPECT_FALSE(d->values().due->has_value());
  }
  {
    // 14:00 UTC shows as 9:00 in New York, a time the person may change.
    auto d = sheet({{"title", "x"}, {"due", "2026-11-02T14:00:00Z"}});
    EXPECT_TRUE(d->due->with_time());
    EXPECT_EQ(d->due->dateTime(), QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
  }
  {
    // A 9:00 due is a whole-day one: edited as a date, keeping its 9:00.
    auto d = sheet({{"title", "x"}, {"due", "2026-11-02T09:00:00-05:00"}});
    EXPECT_FALSE(d->due->with_time());
    EXPECT_EQ(d->due->dateTime().time(), QTime(9, 0));
    // Only the date is moved here, and the hidden 9:00 must come through in the value.
    d->due->setDate(QDate(2026, 11, 5));
    EXPECT_EQ(**d->values().due, at("2026-11-05T09:00:00-05:00"));
  }
  {
    // 2:30 does not exist on 8 March 2026 in New York: it reads as 3:30 daylight time.
    auto d = sheet({{"title", "x"}, {"due", "2026-03-07T19:30:00Z"}});
    // 2:30 taken at the winter offset of -05:00 is 7:30 UTC, and by then the summer offset of
    // -04:00 holds, which gives 3:30.
    d->due->setDateTime(QDateTime(QDate(2026, 3, 8), QTime(2, 30)));
    EXPECT_EQ(timefmt::to_iso(**d->values().due), "2026-03-08T03:30:00-04:00");
  }
  // A due that does not read is no due, as the item line says.
  auto d = sheet({{"title", "x"}, {"due", "soon"}});
  EXPECT_FALSE(d->has_due->isChecked());
  EXPECT_TRUE(item_line(*d).endsWith("No due date"));
}

TEST_F(LinkDialogTest, AddTaskAndProjectNeedAName) {
  for (const bool project : {false, true}) {
    SCOPED_TRACE(project ? "project" : "task");
    auto d = sheet({{"title", "   "}});
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // Focus is sent away from the name field first, so that the field having it afterwards is the
    // refusal's doing. The sheet is shown for the same reason: a hidden one can hold no focus.
    d->search->setFocus();
    project ? d->_add_project() : d->_add();
    EXPECT_TRUE(d->isVisible());
    // A refused name must leave choice empty, because callers read it to learn what was decided.
    EXPECT_FALSE(d->choice.has_value());
    EXPECT_TRUE(d->error->isVisible());
    EXPECT_EQ(d->error->text(), "Give the task a name.");
    EXPECT_TRUE(d->title_edit->hasFocus());
    d->title_edit->setText("Essay");
    // Unlike the address sheet, typing does not hide the error here; it stays after the name is
    // filled in.
    EXPECT_TRUE(d->error->isVisible());
  }
  auto d = sheet({{"title", "  Essay 2 "}}, {.default_genre_id = "g2", .default_minutes = 45});
  // exec() blocks, so the click is queued beforehand and runs once the sheet's own event loop
  // starts.
  QTimer::singleShot(0, d.get(), [&] { d->project_button->click(); });
  EXPECT_EQ(d->exec(), QDialog::Accepted);
  EXPECT_EQ(d->choice, LinkChoice::project);
  const dialogs::LinkValues v = d->values();
  EXPECT_EQ(v.title, "Essay 2");
  EXPECT_EQ(v.genre_id, "g2");
  EXPECT_EQ(v.minutes, 45);
  EXPECT_FALSE(v.due.has_value());
}

TEST_F(LinkDialogTest, EnterPressesTheShownPagesButtonAndEscapeRejects) {
  {
    auto d = sheet({{"title", "Essay"}}, {.suggestions = {{task("t1", "Essay draft"), 0.9}}});
    QTimer::singleShot(0, d.get(), [&] {
      d->existing_button->click();
      EXPECT_EQ(d->pages->currentIndex(), 1);
      // Turning to the second page puts the keyboard in the search field, so a person can type at
      // once.
      EXPECT_EQ(d->focusWidget(), d->search);
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "Back") b->click();
      EXPECT_EQ(d->pages->currentIndex(), 0);
      d->existing_button->click();
      // Return in the search field links the current row, which is the first one without any
      // selecting: here the suggested t1.
      QTest::keyClick(d->search, Qt::Key_Return);
    });
    EXPECT_EQ(d->exec(), QDialog::Accepted);
    EXPECT_EQ(d->choice, LinkChoice::existing);
    EXPECT_EQ(d->task_id, "t1");
  }
  {
    auto d = sheet({{"title", "Essay"}});
    QTimer::singleShot(0, d.get(), [&] {
      d->existing_button->click();
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "Back") b->click();
      // After a visit to the other page and back, Return must again mean adding a new task. If the
      // second page's button stayed the default, this would try to link instead.
      QTest::keyClick(d->title_edit, Qt::Key_Return);
    });
    EXPECT_EQ(d->exec(), QDialog::Accepted);
    EXPECT_EQ(d->choice, LinkChoice::new_task);
  }
  // Escape rejects the whole sheet from either page; on the second it does not merely go back.
  // Neither choice nor task_id may be left set.
  for (const bool existing : {false, true}) {
    auto d = sheet({{"title", "Essay"}}, {.suggestions = {{task("t1", "Essay draft"), 0.9}}});
    QTimer::singleShot(0, d.get(), [&] {
      if (existing) d->existing_button->click();
      QTest::keyClick(d.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(d->exec(), QDialog::Rejected);
    EXPECT_FALSE(d->choice.has_value());
    EXPECT_FALSE(d->task_id.has_value());
  }
}

// The list stops at 60 rows, but matching suggestions are never cut. With 3 suggestions and 75
// others, 57 others fill up to 60 of 78; with 65 suggestions all 65 show and no other does. The
// note appears only when matching tasks were left out, so exactly 60 candidates, or 65 matches all
// shown, give none.
TEST_F(LinkDialogTest, ExistingPageListsSuggestionsFirstUpToTheCap) {
  const auto named = [](const std::string& prefix, int n, int from = 0) {
    std::vector<models::Task> out;
    for (int i = 0; i < n; ++i) out.push_back(task(prefix + std::to_string(from + i), prefix + std::to_string(from + i)));
    return out;
  };
  const auto suggestions = [](const std::vector<models::Task>& tasks) {
    std::vector<dialogs::ScoredTask> out;
    for (const models::Task& t : tasks) out.emplace_back(t, 1.0);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<models::Task> suggested, others;
    QString query;
    int rows;
    QString note;  // empty: hidden
  };
  const std::vector<Case> cases = {
      {"3 and 75", named("s", 3), named("o", 75), "", 60, "Showing 60 of 78. Type more of the name to narrow the list."},
      {"60 candidates", named("s", 3), named("o", 57), "", 60, ""},
      {"61 candidates", named("s", 3), named("o", 58), "", 60, "Showing 60 of 61. Type more of the name to narrow the list."},
      {"65 matching suggestions", named("s", 65), named("o", 5), "s", 65, ""},
      {"65 suggestions, others match too", named("s", 65), named("o", 5), "", 65,
       "Showing 65 of 70. Type more of the name to narrow the list."},
      {"nothing matches", named("s", 3), named("o", 5), "zzz", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = sheet({{"title", "x"}}, {.suggestions = suggestions(c.suggested), .tasks = counted(c.others)});
    // The query is set before the list is first filled, so the cases also cover text typed before
    // any rows exist.
    d->search->setText(c.query);
    d->_ensure_filled();
    EXPECT_EQ(d->results->count(), c.rows);
    // isHidden() is asked because the sheet is never shown: isVisible() would be false for the
    // note in every case.
    EXPECT_EQ(!d->more->isHidden(), !c.note.isEmpty());
    if (!c.note.isEmpty()) {
      EXPECT_EQ(d->more->text(), c.note);
    }
    EXPECT_EQ(d->link_button->isEnabled(), c.rows > 0);
    // The first row becomes current whenever there is one, and -1 stands for none; the link button
    // goes with it.
    EXPECT_EQ(d->results->currentRow(), c.rows > 0 ? 0 : -1);
  }
}

// Order is by code point, not by UTF-16 unit. U+1F600 begins with the unit D83D, which is below
// FF01, so a comparison of units would put x before y; by code point y comes first.
TEST_F(LinkDialogTest, ExistingPageNarrowsAndOrdersByCodePoint) {
  // The work-time prefix is part of the stored title but not of the shown one: the row reads
  // "Essay" and says "Project work" beneath.
  models::Task session = task("w1", std::string(projects::WORKTIME_PREFIX) + "Essay", "2026-03-10T14:00:00Z");
  session.parent_id = "p1";
  const std::vector<models::Task> others = {
      task("a1", "a"),          task("B", "B"),           task("A", "A"),
      task("r", "Read chapter"), task("l", "Lecture"),     task("m", "math homework"),
      task("t1", "Essay draft"), task("x", "\U0001F600"),  task("y", "\uFF01"),
      task("h", "<b>x</b><img src=x>")};
  // t1 is given both as a suggestion and by the source, and must be listed once, in its suggested
  // place.
  auto d = sheet({{"title", "x"}},
                 {.suggestions = {{task("t1", "Essay draft"), 0.9}, {session, 0.5}}, .tasks = counted(others)});
  // Building the sheet reads no tasks; asking for result_ids() on the next line is what fills the
  // list.
  EXPECT_EQ(reads, 0);
  const std::vector<std::string> all = d->result_ids();
  // Suggestions first, once; then by lower-cased title, equal keys in the source's order, and
  // code point order beyond the Basic Multilingual Plane.
  EXPECT_EQ(all, (std::vector<std::string>{"t1", "w1", "h", "a1", "A", "B", "l", "m", "r", "y", "x"}));
  EXPECT_EQ(d->results->item(0)->text(), "Essay draft\nSuggested  \u00B7  No due date");
  EXPECT_EQ(d->results->item(1)->text(), "Essay\nSuggested  \u00B7  Project work  \u00B7  " +
                                             imports_view::_task_due_text(session.due_at));
  EXPECT_EQ(d->results->item(2)->text(), "<b>x</b><img src=x>\nNo due date");
  // Tooltips render text that looks like markup, so the title goes through plain_tooltip, while
  // the row itself shows the characters as they are.
  EXPECT_EQ(d->results->item(2)->toolTip(), plain::plain_tooltip("<b>x</b><img src=x>"));

  const struct {
    QString query;
    std::vector<std::string> ids;
  } narrowed[] = {
      {"RE", {"l", "r"}},
      {"  re \t", {"l", "r"}},
      {"math hw", {}},
      {"<IMG SRC=", {"h"}},
      {"\U0001F600", {"x"}},
      // Neighbours in the sorted order never match across their boundary.
      {"ab", {}},
      {"turem", {}},
      {"\uFF01\U0001F600", {}},
      // Half of a surrogate pair is not the character.
      {QString(QChar(0xDE00)), {}},
      {QString(QChar(0xD83D)), {}},
  };
  // The query is trimmed and lower-cased, then looked for as one piece inside each title. "RE"
  // finds "lecture" and "read chapter", but "math hw" does not find "math homework", because words
  // are not matched one by one. "turem" is the end of "lecture" followed by the start of "math",
  // titles that stand next to each other in the list.
  for (const auto& [query, ids] : narrowed) {
    SCOPED_TRACE(query.toStdString());
    d->search->setText(query);
    EXPECT_EQ(d->result_ids(), ids);
  }
  // The last query matched nothing, so there is no row to link.
  EXPECT_FALSE(d->link_button->isEnabled());

  // Back and forward keep the text and the rows; the tasks were read once.
  d->search->setText("essay");
  d->_show_existing();
  d->_show_page(0);
  d->_show_existing();
  EXPECT_EQ(d->search->text(), "essay");
  EXPECT_EQ(d->result_ids(), (std::vector<std::string>{"t1", "w1"}));
  // One read served the first fill, every narrowing and both returns to the page, so tasks changed
  // at the source meanwhile would not appear in this sheet.
  EXPECT_EQ(reads, 1);

  // The second row is used, not the first that is current by default, so the result shows that the
  // double-clicked row decides.
  QTimer::singleShot(0, d.get(), [&] { emit d->results->itemDoubleClicked(d->results->item(1)); });
  EXPECT_EQ(d->exec(), QDialog::Accepted);
  EXPECT_EQ(d->choice, LinkChoice::existing);
  EXPECT_EQ(d->task_id, "w1");
}

// Reading the tasks may cost time, so a person who only adds a new task must not cause it, even
// when a source is given.
TEST_F(LinkDialogTest, ANewTaskOnlySheetNeverReadsTheTasks) {
  auto d = sheet({{"title", "Essay"}}, {.tasks = counted({task("t", "Other")})});
  QTimer::singleShot(0, d.get(), [&] { d->add_button->click(); });
  EXPECT_EQ(d->exec(), QDialog::Accepted);
  EXPECT_EQ(d->choice, LinkChoice::new_task);
  EXPECT_EQ(reads, 0);
}

TEST_F(LinkDialogTest, FeedTextShowsAsTyped) {
  auto d = sheet({{"summary", "<b>x</b><img src=x>"}, {"title", "<b>x</b><img src=x>"}}, {.default_genre_id = "g2"});
  // A QLabel left at its default format guesses from the text whether to render it as markup. Each
  // label therefore has to be set to plain text, not just the one that shows the item.
  for (const QLabel* label : d->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(item_line(*d).startsWith("<b>x</b><img src=x>\n"));
  EXPECT_EQ(d->title_edit->text(), "<b>x</b><img src=x>");
  // The chosen list's name comes back with its ampersand whole, neither doubled nor swallowed.
  EXPECT_EQ(d->genre_combo->currentText(), "R&D");
}

}  // namespace
