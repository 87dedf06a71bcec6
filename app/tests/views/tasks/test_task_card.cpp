// Building a task card: its chips by kind and their colours, title and notes as plain text, the
// share bar, chevron and trash button, where each part sits in each density, and no signal
// while built.
#include <QSignalSpy>

#include "tests/views/tasks/card_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"
#include "widgets/plain.h"

namespace {

using namespace card_test;

// Whether the text painted in `area` is in `color`: the stems of a glyph are fully covered.
bool inked(const QImage& image, const QRect& area, const QColor& color) {
  // QRect's bottom() and right() are its last row and column, so both loops include them. A null
  // rectangle has left() at 0 and right() at -1: nothing is searched, and a part that was not laid
  // out counts as not inked.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (look_test::near_color(image.pixelColor(x, y), color, 12)) return true;
  return false;
}

// Adds nothing to the shared fixture but a name for this group. Tests that keep the result in a
// local called card need this->card(...), since the local hides the method of that name.
class TaskCardBuild : public CardTest {};


// Builds and paints one card for each row of the table, then compares its chips in order, the push
// pill and the share bar. A chip's colour is checked twice: as chip_color() reports it, and as ink
// found in the painted chip.
TEST_F(TaskCardBuild, ChipsByKind) {
  const theme::ColorVars& c = theme::colors();
  const QString list = QStringLiteral("#81c784");
  models::Task struck_once = plain_task();
  struck_once.strikes = 1;
  models::Task struck_thrice = plain_task();
  struck_thrice.strikes = 3;
  // A completed task keeps its due date, so the chip still reads "2 days ago", but it turns from
  // the danger colour to the muted one and the pill goes.
  models::Task done_late = overdue_task();
  done_late.completed = true;
  done_late.completed_at = at("2026-03-03T10:00:00+00:00");
  models::Task project = plain_task();
  project.is_project = true;
  models::Task session = plain_task();
  session.parent_id = "p1";

  // The share takes the place of the 30m chip: 40 percent with 90 minutes remaining gives "40% ·
  // 1h 30m left", and with no remaining time given it reads 0m. A badge replaces the word
  // "Project" and brings 30m back, while the bar stays at 40.
  struct Case {
    const char* what;
    models::Task task;
    TaskCardOptions options;
    // An empty optional stands for a task whose list is missing: the card then has no list chip,
    // and "Project" falls back to the TODAY colour.
    std::optional<models::Genre> genre;
    std::vector<std::pair<QString, QString>> chips;  // text, colour
    bool pill;
    // The filled percent. An empty optional means no bar at all, which a 0 could not say.
    std::optional<int> bar;
  } cases[] = {
      {"plain", plain_task(), {}, work(), {{"30m", c.TEXT_MUTED}, {"Work", list}}, false, std::nullopt},
      {"no list chip", plain_task(), {.show_genre = false}, work(), {{"30m", c.TEXT_MUTED}}, false, std::nullopt},
      {"struck once",
       struck_once,
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"Work", list}, {"1\u00D7", c.TEXT_MUTED}},
       false,
       std::nullopt},
      {"struck thrice",
       struck_thrice,
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"Work", list}, {"3\u00D7", c.DANGER}},
       false,
       std::nullopt},
      {"overdue",
       overdue_task(),
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"2 days ago", c.DANGER}, {"Work", list}},
       true,
       std::nullopt},
      {"completed late",
       done_late,
       {},
       work(),
       {{"30m", c.TEXT_MUTED}, {"2 days ago", c.TEXT_MUTED}, {"Work", list}},
       false,
       std::nullopt},
      {"project share",
       project,
       {.project_percent = 40, .project_remaining = 90},
       work(),
       {{"Project", list}, {"40% \u00B7 1h 30m left", c.TEXT_MUTED}, {"Work", list}},
       false,
       40},
      {"project share, nothing left given",
       project,
       {.project_percent = 40},
       work(),
       {{"Project", list}, {"40% \u00B7 0m left", c.TEXT_MUTED}, {"Work", list}},
       false,
       40},
      {"project without share",
       project,
       {},
       work(),
       {{"Project", list}, {"30m", c.TEXT_MUTED}, {"Work", list}},
       false,
       std::nullopt},
      {"badged project",
       project,
       {.project_percent = 40, .badge = QStringLiteral("#2")},
       work(),
       {{"#2", list}, {"30m", c.TEXT_MUTED}, {"Work", list}},
       false,
       40},
      {"badged session",
       session,
       {.badge = QStringLiteral("1 of 3")},
       work(),
       {{"1 of 3", list}, {"30m", c.TEXT_MUTED}, {"Work", list}},
       false,
       std::nullopt},
      {"missing list",
       project,
       {.project_percent = 10},
       std::nullopt,
       {{"Project", c.TODAY}, {"10% \u00B7 0m left", c.TEXT_MUTED}},
       false,
       10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto card = this->card(k.task, k.options, k.genre);
    // The rectangles of parts() serve directly as pixel positions in this image, so the image and
    // the card must share one size and scale.
    const QImage image = widget_test::paint(*card);
    std::vector<std::pair<QString, QString>> got;
    for (std::size_t i = 0; i < card->face().chips.size(); ++i) {
      const QColor color = card->chip_color(i);
      got.emplace_back(card->face().chips[i].text.text(), color.name(QColor::HexRgb).toUpper());
      EXPECT_TRUE(inked(image, card->parts().chips[i], color)) << card->face().chips[i].text.text().toStdString();
    }
    std::vector<std::pair<QString, QString>> want;
    // The theme's ink, as the glass rule lets it read on the card's own panel; the danger ink as
    // it is, on a fill of its own where it needs one.
    for (const auto& [text, color] : k.chips)
      want.emplace_back(text, (color == c.DANGER ? QColor(color) : controls::glass_ink(QColor(color), card.get()))
                                  .name()
                                  .toUpper());
    // One comparison of the whole lists covers number, order, text and colour, so a chip too many
    // fails as surely as a wrong one. Both sides were turned to upper-case hex first, or "#81c784"
    // and "#81C784" would differ.
    EXPECT_EQ(got, want);
    EXPECT_EQ(card->push_button() != nullptr, k.pill);
    EXPECT_EQ(card->face().bar, k.bar);
    if (k.bar) {
      // Samples two pixels on the bar's middle row, 3 px in from each end. At the smallest share
      // here, 10 percent, the left one lies in the fill only if the bar is about 40 px wide or
      // more.
      const QRect bar = card->parts().bar;
      // The fill in the list colour (or the accent) up to the share, the faint track after it.
      const QColor fill = image.pixelColor(bar.left() + 3, bar.center().y());
      const QColor track = image.pixelColor(bar.right() - 3, bar.center().y());
      EXPECT_NE(fill, track);
    }
  }
}

// Runs the same overdue task open and completed. The state has to agree in the tick, its "done"
// property, the card's "completed" property, the strike through the title and the title's colour.
TEST_F(TaskCardBuild, TheTickShowsTheStateAndBuildingReportsNothing) {
  for (bool done : {false, true}) {
    models::Task task = overdue_task();
    task.completed = done;
    TaskCard card(task, work());
    QSignalSpy toggled(&card, &TaskCard::toggled);
    EXPECT_EQ(card.check()->isChecked(), done);
    EXPECT_EQ(card.check()->property("done").toBool(), done);
    // toString() turns a bool property and a string property alike into these words, so this pins
    // the value and not the type.
    EXPECT_EQ(card.property("completed").toString(), done ? "true" : "false");
    EXPECT_EQ(card.face().title.font().strikeOut(), done);
    EXPECT_EQ(card.title_color(), QColor(done ? theme::colors().TEXT_DIM : theme::colors().TEXT));
    card.resize(360, card.heightForWidth(360));
    EXPECT_TRUE(inked(widget_test::paint(card), card.parts().title, card.title_color()));
    EXPECT_EQ(toggled.count(), 0);
    // One click flips the tick, and the signal carries the task's id and the new state: true for
    // the open task, false for the completed one.
    card.check()->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.at(0).at(0).toString(), "t1");
    EXPECT_EQ(toggled.at(0).at(1).toBool(), !done);
  }
}

// Puts markup in the title, the notes and the list's name and follows it to where it comes out.
// Painted and accessible texts must equal the input character for character; the tooltip must hold
// it escaped.
TEST_F(TaskCardBuild, OutsideTextStaysPlain) {
  const QString html = QStringLiteral("<b>x</b><img src=x>");
  models::Task task = plain_task("t1", html.toStdString());
  task.description = html.toStdString();
  models::Genre list = work();
  list.name = html.toStdString();
  // Not a colour, and it holds the signs that end one style rule and begin another, so it would
  // change the styling if it were pasted into a style sheet.
  list.color = "red; } QWidget { background: url(file:///etc/passwd)";
  auto card = this->card(task, {}, list);
  // Painted texts are drawn as characters: nothing reads them as markup.
  EXPECT_EQ(card->face().title.text(), html);
  EXPECT_EQ(card->accessibleName(), html);
  // Qt shows tooltip text that looks like HTML as rich text, so the escaped form is needed here.
  // The paragraph's white-space:pre keeps spaces and line breaks as they were entered.
  EXPECT_EQ(card->tooltip_at(card->parts().title.center()),
            "<p style='white-space:pre'>&lt;b&gt;x&lt;/b&gt;&lt;img src=x&gt;</p>");
  EXPECT_EQ(card->face().notes.text(), html);
  // Chip 0 is the duration and chip 1 the list. Index 1 is read below, so a wrong count has to
  // stop the test here.
  ASSERT_EQ(card->face().chips.size(), 2);
  EXPECT_EQ(card->face().chips[1].text.text(), html);
  EXPECT_TRUE(card->accessibleDescription().contains(html));
  // A list colour that does not read as one counts as none.
  EXPECT_EQ(card->chip_color(1), QColor(theme::colors().TODAY));
  EXPECT_EQ(card->accent(), "#4A9FFF");
  // The ampersands that the escaping itself brings in are not escaped again, which would happen if
  // the ampersand were replaced after the quotes.
  EXPECT_EQ(plain::plain_tooltip(QStringLiteral("a & 'b' \"c\"")),
            "<p style='white-space:pre'>a &amp; &#x27;b&#x27; &quot;c&quot;</p>");
}

// A list colour as chip text is mixed toward the text colour just enough to read (3:1) on the
// card; a colour that reads already, the stripe and the share bar keep it as stored.
TEST_F(TaskCardBuild, AListColourAsTextReadsOnTheCard) {
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    // Two dark and two light colours: on a nearly black ground the dark ones need mixing, on a
    // nearly white one the light ones do, so both branches below are used.
    for (const char* stored : {"#4B2A7B", "#1B1464", "#FFE082", "#81C784"}) {
      SCOPED_TRACE(std::string(stored) + (tahoe ? " glass" : " minimal"));
      models::Genre list = work();
      list.color = stored;
      models::Task project = plain_task();
      project.is_project = true;
      auto card = this->card(project, {.project_percent = 50}, list);
      const QColor ground = card->card_ground();
      const QColor ink = card->chip_color(0);  // "Project", in the list colour
      EXPECT_GE(controls::contrast(ink, ground), 3.0);
      // A stored colour that already reaches 3:1 has to come through unchanged, not merely
      // readable.
      if (controls::contrast(QColor(stored), ground) >= 3.0) {
        EXPECT_EQ(ink, QColor(stored));
      } else {
        // Shows that no more is mixed in than needed: moving the ink 5 percent back toward the
        // stored colour already falls under 3:1. The check above alone would also accept plain
        // text colour.
        EXPECT_LT(controls::contrast(controls::_lerp(ink, QColor(stored), 0.05), ground), 3.0);
      }
      // QColor::name() writes lower-case hex, so "#4B2A7B" is expected back as "#4b2a7b", with
      // nothing mixed in.
      EXPECT_EQ(card->accent(), QColor(stored).name());
      const QImage image = widget_test::paint(*card);
      EXPECT_TRUE(inked(image, card->parts().chips[0], ink));
      const QRect bar = card->parts().bar;
      // The bar is half full, so 3 px from its left end is inside the fill. It is held against the
      // stored colour and not the chip's ink, with a wider tolerance than inked() uses (40, not
      // 12).
      EXPECT_TRUE(look_test::near_color(image.pixelColor(bar.left() + 3, bar.center().y()), QColor(stored), 40));
    }
  }
}

// The heading stands in for the title in the card's name, its painted title, the tooltip and the
// pill's label. The trash button still names the stored title, and delete_requested carries the
// task's id.
TEST_F(TaskCardBuild, HeadingChevronAndTrash) {
  models::Task project = overdue_task();
  project.is_project = true;
  auto card = this->card(
      project, {.session_count = 1, .sessions_open = false, .heading = QStringLiteral("#1 Thesis"), .deletable = true});
  EXPECT_EQ(card->name(), "#1 Thesis");
  EXPECT_EQ(card->face().title.text(), "#1 Thesis");
  EXPECT_EQ(card->tooltip_at(card->parts().title.center()), plain::plain_tooltip("#1 Thesis"));
  // Only the title's area shows the tooltip.
  EXPECT_EQ(card->tooltip_at(QPoint(card->width() / 2, card->height() - 3)), QString());
  // The asserts stop the test when a part is missing, since the lines after them use the pointer.
  ASSERT_TRUE(card->chevron());
  EXPECT_EQ(card->chevron()->accessibleName(), "1 work session");
  EXPECT_EQ(card->chevron()->open_level(), 0.0);
  ASSERT_TRUE(card->delete_button());
  EXPECT_EQ(card->delete_button()->accessibleName(), "Delete Write report");
  ASSERT_TRUE(card->push_button());
  EXPECT_EQ(card->push_button()->accessibleName(), "Push #1 Thesis 1 week");

  QSignalSpy sessions(card.get(), &TaskCard::toggle_sessions);
  QSignalSpy deletes(card.get(), &TaskCard::delete_requested);
  card->chevron()->click();
  card->delete_button()->click();
  EXPECT_EQ(sessions.count(), 1);
  EXPECT_EQ(deletes.count(), 1);
  EXPECT_EQ(deletes.at(0).at(0).toString(), "t1");

  EXPECT_EQ(this->card(project, {.session_count = 3})->chevron()->accessibleName(), "3 work sessions");
  // A chevron needs both a project and a session count: a project without the count has none, and
  // neither has a plain task with a count of 2.
  EXPECT_EQ(this->card(project)->chevron(), nullptr);
  EXPECT_EQ(this->card(plain_task(), {.session_count = 2})->chevron(), nullptr);
  EXPECT_EQ(this->card(plain_task())->delete_button(), nullptr);
}

TEST_F(TaskCardBuild, NotesLineShownOnlyForNotes) {
  models::Task task = plain_task();
  // White space alone counts as no notes: the line is hidden and its rectangle stays null.
  task.description = " \n\t ";
  auto blank = this->card(task);
  EXPECT_FALSE(blank->face().notes_visible);
  EXPECT_TRUE(blank->parts().notes.isNull());
  task.description = "Call Anna first.";
  auto card = this->card(task);
  EXPECT_TRUE(card->face().notes_visible);
  EXPECT_EQ(card->face().notes.text(), "Call Anna first.");
  EXPECT_TRUE(inked(widget_test::paint(*card), card->parts().notes, QColor(theme::colors().TEXT_MUTED)));
}

// Where each part sits, as the card's rows of widgets placed them: tick, title, chips in
// wrapping lines, pill, bar, chevron, trash and notes, at 300 px in both densities.
TEST_F(TaskCardBuild, PartsSitWhereTheRowsPutThem) {
  // The due date, the strikes and the notes give the fullest card of the table: four chips, a pill
  // and a notes line.
  models::Task overdue = overdue_task();
  overdue.strikes = 3;
  overdue.description = "Some notes here that go on";
  models::Task project = plain_task();
  project.is_project = true;
  // Rectangles are x, y, width and height in the card's coordinates, and an empty one stands for a
  // part the card lacks. In the first row the tick ends at 15 + 22 = 37, a gap of 10 puts the
  // title at 47, and 47 + 239 = 286 leaves 14 px on the right.
  struct Case {
    const char* what;
    std::optional<std::string> density;
    models::Task task;
    TaskCardOptions options;
    QRect check, title;
    // Chips stand 10 px apart and wrap at the title's right edge. In the project row the second
    // chip ends at 105 + 120 = 225; the third would run from 235 to 271, past the edge at 47 + 205
    // = 252, so it starts a new line at x 47, y 48.
    std::vector<QRect> chips;
    // Chevron and trash take their room from the title. A trash of 30 px and a gap of 10 narrow it
    // from 239 to 199; a chevron of 24 and the same gap, to 205.
    QRect pill, bar, chevron, trash, notes;
    // The lowest part and the bottom margin give the height: 32 + 14 + 11 = 57 for the plain card,
    // 27 + 14 + 7 = 48 for the compact one.
    int height;
  } cases[] = {
      {"plain", std::nullopt, plain_task(), {}, {15, 11, 22, 22}, {47, 11, 239, 17},
       {{47, 32, 30, 14}, {87, 32, 36, 14}}, {}, {}, {}, {}, {}, 57},
      {"overdue with notes and trash", std::nullopt, overdue, {.deletable = true}, {15, 11, 22, 22},
       {47, 11, 199, 17}, {{47, 32, 30, 14}, {87, 32, 73, 14}, {170, 32, 36, 14}, {216, 32, 19, 14}},
       {47, 48, 95, 18}, {}, {}, {256, 23, 30, 30}, {49, 80, 237, 16}, 109},
      {"project with sessions", std::nullopt, project,
       {.project_percent = 40, .project_remaining = 90, .session_count = 2}, {15, 11, 22, 22},
       {47, 11, 205, 17}, {{47, 32, 48, 14}, {105, 32, 120, 14}, {47, 48, 36, 14}}, {}, {47, 66, 205, 5},
       {262, 11, 24, 24}, {}, {}, 82},
      {"compact plain", "compact", plain_task(), {}, {13, 7, 22, 22}, {45, 7, 243, 17},
       {{45, 27, 30, 14}, {85, 27, 36, 14}}, {}, {}, {}, {}, {}, 48},
      {"compact overdue", "compact", overdue, {.deletable = true}, {13, 7, 22, 22}, {45, 7, 203, 17},
       {{45, 27, 30, 14}, {85, 27, 73, 14}, {168, 27, 36, 14}, {214, 27, 19, 14}}, {45, 43, 95, 18}, {}, {},
       {258, 19, 30, 30}, {47, 67, 241, 16}, 91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the card is built, since a card takes its density at that moment.
    task_card::set_density(c.density);
    TaskCard card(c.task, work(), nullptr, c.options);
    // The height is worked out by the widget and by the free function from the face alone; both
    // have to match the table.
    EXPECT_EQ(card.heightForWidth(300), c.height);
    EXPECT_EQ(task_card::height_for_width(card.face(), card.density(), 300), c.height);
    card.resize(300, c.height);
    card.show();
    const task_card::Geometry& g = card.parts();
    EXPECT_EQ(g.check, c.check);
    // The child widgets are held against the same rectangles as the computed layout, so one that
    // did not follow a change of layout is caught.
    EXPECT_EQ(card.check()->geometry(), c.check);
    EXPECT_EQ(g.title, c.title);
    EXPECT_EQ(g.chips, c.chips);
    EXPECT_EQ(g.pill, c.pill);
    if (card.push_button()) {
      EXPECT_EQ(card.push_button()->geometry(), c.pill);
    }
    EXPECT_EQ(g.bar, c.bar);
    EXPECT_EQ(g.chevron, c.chevron);
    if (card.chevron()) {
      EXPECT_EQ(card.chevron()->geometry(), c.chevron);
    }
    EXPECT_EQ(g.trash, c.trash);
    if (card.delete_button()) {
      EXPECT_EQ(card.delete_button()->geometry(), c.trash);
    }
    EXPECT_EQ(g.notes, c.notes);
    EXPECT_GE(card.sizeHint().height(), card.density().min_height);
  }
}

// A list gives a card it has not built the height of its shape: exactly a card's own height when
// its title, chips and notes each take one line.
TEST_F(TaskCardBuild, ACardOfOneLineTextsIsAsTallAsItsShape) {
  models::Task notes = plain_task();
  notes.description = "Call Anna first.";
  models::Task dated = plain_task();
  dated.due_at = at("2026-03-05T09:00:00+00:00");
  models::Task late = overdue_task();
  late.strikes = 2;
  models::Task project = plain_task();
  project.is_project = true;
  const struct Case {
    const char* what;
    models::Task task;
    TaskCardOptions options;
  } cases[] = {
      {"plain", plain_task(), {}},
      {"notes", notes, {}},
      {"dated, trash", dated, {.deletable = true}},
      {"overdue, struck, pill", late, {}},
      {"project with a bar and sessions", project, {.project_percent = 40, .project_remaining = 90, .session_count = 2}},
      {"a session's place", dated, {.heading = QStringLiteral("#2 Essay"), .badge = QStringLiteral("2 of 3")}},
  };
  for (const std::optional<std::string>& density :
       {std::optional<std::string>(), std::optional<std::string>("compact")}) {
    task_card::set_density(density);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (density ? ", compact" : ""));
      TaskCard card(c.task, work(), nullptr, c.options);
      // The shape comes from the task, the options and the overdue flag, with no text measured.
      // The flag is taken from the built card, so both sides judge the time alike.
      const task_card::Shape shape = task_card::shape_of(c.task, c.options, card.face().overdue);
      // A shape rebuilt from its index has to give the same index back, so the index can stand for
      // the shape.
      EXPECT_EQ(task_card::Shape::from_index(shape.index()).index(), shape.index());
      EXPECT_EQ(shape.notes, card.face().notes_visible);
      EXPECT_EQ(shape.pill, card.face().push_days.has_value());
      // At 480 px these chips fit on one line. The project's end at x 271, which made them wrap at
      // 300 px in the test above; there the one-line height would fall short.
      EXPECT_EQ(task_card::one_line_height(shape, card.density(), 480), card.heightForWidth(480));
    }
  }
}

TEST(TaskCardNotes, WhiteSpaceAloneShowsNoNotesLine) {
  // The third row holds a no-break space, an ideographic space and a line separator, which Qt
  // counts as white space though they take several bytes each in UTF-8. The control character 0x1f
  // is not white space, so it counts as notes.
  const struct Case {
    const char* text;
    bool shown;
  } cases[] = {{"", false},          {" \n\t\r\v\f", false}, {"\u00a0\u3000\u2028 ", false}, {"x", true},
               {"  \u00e9", true},   {"\x1f", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(task_card::has_notes(c.text), c.shown);
    // Qt's own trimming is the yardstick, so has_notes() and the table cannot drift away from it
    // together.
    EXPECT_EQ(task_card::has_notes(c.text), !QString::fromUtf8(c.text).trimmed().isEmpty());
  }
}

TEST_F(TaskCardBuild, AWrappedTitleGrowsTheCardAndTheStripeFollowsTheOption) {
  auto one = this->card(plain_task());
  auto three = this->card(plain_task("t2", "A much longer title that will certainly wrap over two or three lines"));
  one->resize(220, one->heightForWidth(220));
  three->resize(220, three->heightForWidth(220));
  const int line = one->parts().title.height();
  EXPECT_GE(three->parts().title.height(), 3 * line);
  EXPECT_EQ(three->parts().title.height() % line, 0);
  // The card may grow by the title's extra lines and nothing else. With lines of 17 px, a title of
  // three lines is 51 px tall and the card 51 - 17 = 34 px taller.
  EXPECT_EQ(three->heightForWidth(220) - one->heightForWidth(220), three->parts().title.height() - line);
  for (bool stripe : {true, false}) EXPECT_EQ(this->card(plain_task(), {.accent = stripe})->accent().isEmpty(), !stripe);
  // A card keeps the density it was built with.
  task_card::set_density("compact");
  TaskCard compact(plain_task(), work());
  task_card::set_density(std::nullopt);
  TaskCard relaxed(plain_task(), work());
  // Read after the setting went back to the default, so COMPACT can only come from what the card
  // stored when it was built.
  EXPECT_EQ(compact.density(), task_card::COMPACT);
  EXPECT_EQ(relaxed.density(), task_card::RELAXED);
}

// Pins the names that find a card without knowing its type. inherits() compares class names in
// Qt's meta object, so renaming the class or moving it into a namespace would break such a search
// with no error from the compiler.
TEST_F(TaskCardBuild, TaskMotionFindsTheCardByItsMarker) {
  TaskCard card(plain_task("abc"), work());
  EXPECT_TRUE(card.inherits("TaskCard"));
  EXPECT_EQ(card.property("taskId").toString(), "abc");
  EXPECT_EQ(card.objectName(), "TaskCard");
}

}  // namespace
