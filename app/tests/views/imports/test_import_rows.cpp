// An import's item rows: the painted row (its texts, notes, buttons, panel and tooltips), the
// layout item a painted text stands in, the four builders' titles, meta lines, notes and
// buttons, and what each press sends through the page, with the row or column ending on the way.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "rules/imports_texts.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/look/look_test_support.h"
#include "tests/views/imports/import_column_test_support.h"
#include "views/imports/import_item_row.h"
#include "widgets/controls.h"
#include "widgets/painted_text.h"
#include "widgets/plain.h"

namespace {

using corebridge::Json;
using import_column_testing::ImportColumnTest;

// Two forms of the source's name: first stands inside a sentence ("No longer on the calendar"),
// second opens one ("The calendar moved this to…"). For Canvas both are the same word.
const std::pair<std::string, std::string> kCalendar{"the calendar", "The calendar"};
const std::pair<std::string, std::string> kCanvas{"Canvas", "Canvas"};

// Found through the child list rather than by position on screen, so the indexes used below follow
// the order in which the buttons became children of the row.
std::vector<QPushButton*> buttons_of(const ItemRow& row) {
  const QList<QPushButton*> found = row.findChildren<QPushButton*>();
  return {found.begin(), found.end()};
}

// The names a screen reader gets. They carry the item's title, "Ignore Untitled" where the painted
// text is just "Ignore", so buttons of different rows can be told apart.
std::vector<QString> names_of(const ItemRow& row) {
  std::vector<QString> out;
  for (QPushButton* b : buttons_of(row)) out.push_back(b->accessibleName());
  return out;
}

std::vector<QString> texts_of(const ItemRow& row) {
  std::vector<QString> out;
  for (QPushButton* b : buttons_of(row)) out.push_back(b->text());
  return out;
}

// Lays the row out at `width` the way a column would.
void lay_out(ItemRow& row, int width) {
  // No parent layout sizes the row here, so its height has to be asked for explicitly at the width
  // under test.
  row.resize(width, row.heightForWidth(width));
  // A layout otherwise waits for a posted event before it places its items. Activating it now lets
  // the caller read geometries at once.
  row.layout()->activate();
}

// Compares whole entries, so a call to feeds.unignore does not count as feeds.ignore. The count
// covers the entire log, which is why tests clear the log before a press they want to count alone.
int sent_count(const std::string& method) {
  const auto all = store_testing::calls();
  return static_cast<int>(std::count(all.begin(), all.end(), "call " + method));
}

class ItemRowLook : public look_test::LookTest {};

TEST_F(ItemRowLook, HoldsTitleMetaNotesAndActionsInOrderWithTheSameMargins) {
  for (const char* meta : {"", "HIST 101  ·  Today"}) {
    SCOPED_TRACE(meta);
    ItemRow row(QStringLiteral("Essay"), QString::fromUtf8(meta));
    EXPECT_EQ(row.objectName(), "importItem");
    EXPECT_TRUE(row.styleSheet().isEmpty());
    EXPECT_EQ(row.box->contentsMargins(), QMargins(12, 9, 10, 8));
    EXPECT_EQ(row.box->spacing(), 3);
    EXPECT_EQ(row.actions->contentsMargins(), QMargins(0, 2, 0, 0));
    // An empty meta adds no item at all: title and actions make 2, and a meta line between them
    // makes 3.
    EXPECT_EQ(row.box->count(), *meta ? 3 : 2);
    EXPECT_EQ(row.meta_text(), QString::fromUtf8(meta));
    EXPECT_EQ(row.box->itemAt(row.box->count() - 1)->layout(), row.actions);
  }
  const theme::ThemeTokens& t = theme::current_tokens();
  ItemRow row(QStringLiteral("Essay"), QStringLiteral("Today"));
  auto* use = new QPushButton(QStringLiteral("Use calendar date"));
  // The button is made without a parent and handed over with the note. The row becomes its parent,
  // checked below, and so deletes it.
  row.add_note(QStringLiteral("First"), std::nullopt, use);
  row.add_note(QStringLiteral("Second"), QString());
  row.add_note(QStringLiteral("Third"), t.danger);
  EXPECT_EQ(row.notes(), (std::vector<QString>{"First", "Second", "Third"}));
  // Notes go in ahead of the actions. With title and meta at 0 and 1, the three notes take 2 to 4
  // and the actions move to 5.
  EXPECT_EQ(row.box->itemAt(row.box->count() - 1)->layout(), row.actions);
  EXPECT_EQ(row.accessibleName(), "Essay");
  // The meta line and notes are painted, not labels a screen reader could find, so the description
  // has to list them, in order and one to a line.
  EXPECT_EQ(row.accessibleDescription(), "Today\nFirst\nSecond\nThird");
  // The first note's button at the right, centred on the note.
  lay_out(row, 300);
  EXPECT_EQ(use->parentWidget(), &row);
  // 10 is the row's right margin. The further 1 is there because QRect::right() is left + width -
  // 1, so the last pixel inside is 289.
  EXPECT_EQ(use->geometry().right(), 300 - 10 - 1);
  QLayout* first = row.box->itemAt(2)->layout();
  ASSERT_TRUE(first);
  // Centres are whole pixels, so an odd and an even height can differ by one even when aligned.
  EXPECT_NEAR(use->geometry().center().y(), first->itemAt(0)->geometry().center().y(), 1);
  // Colours: none and "" give the accent, a given one stays.
  auto note_item = [&](int i) { return static_cast<PaintedTextItem*>(row.box->itemAt(2 + i)->layout()->itemAt(0)); };
  // The cast in note_item relies on a note's text being the first item of its layout, with any
  // button after it.
  EXPECT_EQ(note_item(0)->color(), controls::_color(t.accent));
  EXPECT_EQ(note_item(1)->color(), controls::_color(t.accent));
  EXPECT_EQ(note_item(2)->color(), controls::_color(t.danger));
}

TEST_F(ItemRowLook, ALongRunWrapsInsideTheRowAndMarkupStaysText) {
  // There is no space to wrap at, so a plain word wrap would leave this as one line far wider than
  // the row.
  const QString run(60, QLatin1Char('W'));
  ItemRow single(QStringLiteral("Essay"), QString());
  ItemRow row(run, QString());
  // With the Ignored policy the row's size hint has no say in its width, so a long title cannot
  // push the column wider.
  EXPECT_EQ(row.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
  EXPECT_GT(row.heightForWidth(300), single.heightForWidth(300));
  lay_out(row, 300);
  auto* title = static_cast<PaintedTextItem*>(row.box->itemAt(0));
  EXPECT_LE(title->geometry().right(), 300 - 10);
  // Every painted line fits the title's width, at any width of a column.
  const QFontMetrics metrics(title->text().font());
  // The title item is kept across widths and laid out again. At 160 the margins of 12 and 10 leave
  // it 138 px, at 300 they leave 278.
  for (const int width : {300, 262, 240, 160}) {
    lay_out(row, width);
    const QStringList lines = title->text().lines(title->geometry().width());
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), title->geometry().width())
          << line.size() << " characters in " << title->geometry().width();
  }
  // The row keeps the title as given apart from the painted text, which carries added break
  // points. Code that needs the real title should read title_text().
  EXPECT_EQ(row.title_text(), run);
  EXPECT_TRUE(title->text().text().contains(imports_view::breakable(run).mid(16, 1)));
  // Its tooltip is the run as given: the painted break points stay out of it.
  row.show();
  const QPoint on_title = title->geometry().topLeft() + QPoint(4, 4);
  // The event takes the point twice, in the row's coordinates to find the text under it and in
  // screen coordinates to place the tip.
  QHelpEvent over_run(QEvent::ToolTip, on_title, row.mapToGlobal(on_title));
  QCoreApplication::sendEvent(&row, &over_run);
  EXPECT_EQ(QToolTip::text(), plain::plain_tooltip(run));
  EXPECT_FALSE(QToolTip::text().contains(QChar(0x200B)));
  // The tooltip is shared by the whole application, so it is dismissed here instead of being left
  // for the next check.
  QToolTip::hideText();

  const QString markup = QStringLiteral("<b>x</b><img src=x> R&D");
  ItemRow marked(markup, QString());
  EXPECT_EQ(marked.accessibleName(), markup);
  EXPECT_EQ(marked.title_text(), markup);
  lay_out(marked, 300);
  marked.show();
  QHelpEvent over(QEvent::ToolTip, QPoint(20, 14), marked.mapToGlobal(QPoint(20, 14)));
  QCoreApplication::sendEvent(&marked, &over);
  EXPECT_EQ(QToolTip::text(), plain::plain_tooltip(markup));
  // 3 px above the bottom edge lies within the 8 px bottom margin, so no text is under the point.
  // An event starts out accepted, so the row has to ignore it for the check below to hold.
  QHelpEvent below(QEvent::ToolTip, QPoint(20, marked.height() - 3), marked.mapToGlobal(QPoint(20, marked.height() - 3)));
  QCoreApplication::sendEvent(&marked, &below);
  // Below the title no tip is offered.
  EXPECT_FALSE(below.isAccepted());
  QToolTip::hideText();
}

TEST_F(ItemRowLook, ARowsHeightsFollowWhatItHoldsAtEveryWidthAsked) {
  const QString title = QStringLiteral("Reading response on chapters four to six, with two questions for the seminar");
  const QString meta = QStringLiteral("HIST 101  \u00B7  Event  \u00B7  Sun, Mar 10");
  const QString note = QStringLiteral("The calendar moved this from Mar 3 to Mar 10 at 5 PM");
  // More widths than a row keeps heights for, each asked again after the others.
  const std::vector<int> widths{300, 190, 160, 240, 300, 160, 190};
  // As a row answers the first time it is asked at a width: laid out from its texts.
  auto first_answer = [&](int width) {
    // A new row for every question, with its note added before any height is asked, so no
    // remembered height can colour the answer it is compared with.
    ItemRow once(title, meta);
    once.add_note(note);
    return std::pair{once.heightForWidth(width), once.box->minimumHeightForWidth(width)};
  };
  // If both widths gave one height, a row answering with the height of the wrong width would pass
  // unnoticed.
  ASSERT_NE(first_answer(300).first, first_answer(160).first) << "the widths wrap differently";
  ItemRow row(title, meta);
  // Fills the remembered heights while the row has no note yet. If add_note did not drop them, the
  // loop below would get heights that lack the note's lines.
  for (const int width : widths) (void)row.heightForWidth(width);
  // A note added after its heights were asked counts at every width.
  row.add_note(note);
  for (const int width : widths) {
    SCOPED_TRACE(width);
    EXPECT_EQ((std::pair{row.heightForWidth(width), row.box->minimumHeightForWidth(width)}), first_answer(width));
  }
}

TEST_F(ItemRowLook, PaintsItsPanelBorderAndCornerInTheTokensItWasMadeIn) {
  for (const bool tahoe : {true, false}) {
    for (const char* id : {"moonlight", "sakura"}) {
      SCOPED_TRACE(std::string(id) + (tahoe ? " glass" : " minimal"));
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, QString::fromUtf8(id));
      // Read again in each pass, after the theme is applied and before the row is made, so the
      // expected colours are those the row was built with.
      const theme::ThemeTokens& t = theme::current_tokens();
      ItemRow row(QStringLiteral("Essay"), QString());
      lay_out(row, 300);
      QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
      // A new QImage holds undefined pixels. Clearing it is what lets an alpha of 0 at the corner
      // mean that nothing was painted there.
      image.fill(Qt::transparent);
      // DrawChildren leaves out the window background, which would otherwise fill the corners and
      // hide their rounding.
      row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      const QColor panel = controls::_color(t.panel_soft);
      // The soft panel is translucent: its stored channels round.
      EXPECT_TRUE(look_test::near_color(image.pixelColor(150, row.height() - 4), panel, 8));
      // x 150 is the middle of the top edge, clear of both rounded corners, so this pixel belongs
      // to the border. It is given more slack than the panel, 40 against 8.
      EXPECT_TRUE(look_test::near_color(image.pixelColor(150, 0), controls::_color(t.line), 40));
      // Outside the 12 px corner nothing is painted; inside it, the panel.
      EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
      // The corner's centre is (12, 12): (1, 1) is about 15.6 px away and so outside the curve,
      // while (6, 12) is 6 px away and inside. x 6 is also left of the 12 px margin, so no letter
      // covers it.
      EXPECT_TRUE(look_test::near_color(image.pixelColor(6, 12), panel, 8));
    }
  }
}

TEST(PaintedTextItemMeasure, AnswersThePaintedTextsHeightForAWidth) {
  const PaintedText text(QStringLiteral("Read chapters four to six and bring two questions to the seminar"),
                         sized_font(QFont(), 12), true);
  PaintedTextItem item(text, Qt::black);
  // The item must answer exactly what the text measures, or the layout would reserve too much or
  // too little room for the lines painted.
  for (const int width : {60, 120, 300}) EXPECT_EQ(item.heightForWidth(width), text.height_for_width(width)) << width;
  EXPECT_TRUE(item.hasHeightForWidth());
  // A minimum width of 0 lets a layout squeeze the text to any width and have it wrap.
  EXPECT_EQ(item.minimumSize().width(), 0);
}

TEST_F(ImportColumnTest, NewAndIgnoredRowsAreTitledAndMetaLinedAsTheItemAllows) {
  auto c = column(record());
  // Title and summary are present but empty, which counts as absent: the row falls through both to
  // "Untitled", and the button names use that too.
  const Json untitled{{"key", "k1"}, {"title", ""}, {"summary", ""}, {"kind", "assignment"}};
  // The builder returns a row without an owner. Here the test holds it; further down a row is
  // given the column as parent instead.
  std::unique_ptr<ItemRow> fresh(c->_new_row(untitled));
  EXPECT_EQ(fresh->title_text(), "Untitled");
  EXPECT_EQ(names_of(*fresh), (std::vector<QString>{QString::fromUtf8("Link Untitled"), "Ignore Untitled"}));
  EXPECT_EQ(texts_of(*fresh), (std::vector<QString>{QString::fromUtf8("Link…"), "Ignore"}));
  std::unique_ptr<ItemRow> ignored(c->_ignored_row(untitled));
  EXPECT_EQ(names_of(*ignored), std::vector<QString>{"Unignore Untitled"});
  EXPECT_EQ(buttons_of(*ignored).front()->accessibleDescription(), "Put it back in New");

  const Json due = "2030-03-10T17:00:00+00:00";
  // The expected date comes from the same function the rows use, so the test does not fix a date
  // format or time zone.
  const QString date = imports_view::_due_text(due);
  // Parts that are missing drop out along with their separator. An event is named as such while an
  // assignment is not, and a due date that cannot be read counts as none.
  const struct {
    Json item;
    QString meta;
  } metas[] = {
      {{{"key", "a"}, {"course", "HIST 101"}, {"kind", "event"}, {"due", due}},
       QString::fromUtf8("HIST 101  ·  Event  ·  ") + date},
      {{{"key", "b"}, {"kind", "assignment"}, {"due", due}}, date},
      {{{"key", "c"}, {"kind", "assignment"}}, "No due date"},
      {{{"key", "d"}, {"kind", "assignment"}, {"due", "not a date"}}, "No due date"},
  };
  for (const auto& m : metas) {
    EXPECT_EQ(ImportColumn::_meta(m.item), m.meta);
    std::unique_ptr<ItemRow> row(c->_new_row(m.item));
    EXPECT_EQ(row->meta_text(), m.meta);
  }
  // The second argument replaces the item's own due date, even when it is empty: this item has a
  // date, yet the line says there is none.
  EXPECT_EQ(ImportColumn::_meta(metas[1].item, std::nullopt), "No due date");
  const Json by_summary{{"key", "e"}, {"summary", "Lab report"}};
  EXPECT_EQ(std::unique_ptr<ItemRow>(c->_ignored_row(by_summary))->title_text(), "Lab report");
}

TEST_F(ImportColumnTest, LinkedRowsShowTheTaskTheNotesAndTheSourceByName) {
  auto c = column(record());
  const theme::ThemeTokens& t = theme::current_tokens();
  const Json calendar_due = "2030-03-10T17:00:00+00:00";
  const Json moved = "2030-03-14T17:00:00+00:00";
  // Every reason for a note at once, so the order of the notes and of their buttons is checked
  // together.
  const Json everything{{"key", "k"},
                        {"title", "Essay 2 (final)"},
                        {"kind", "assignment"},
                        {"due", calendar_due},
                        {"state", "linked"},
                        {"task", {{"title", "My essay"}, {"completed", false}}},
                        {"moved_due", moved},
                        {"renamed", true},
                        {"description_changed", true},
                        {"missing", true}};
  for (const auto& [names, source, use] :
       {std::tuple{kCalendar, QStringLiteral("The calendar"), QStringLiteral("calendar")},
        std::tuple{kCanvas, QStringLiteral("Canvas"), QStringLiteral("Canvas")}}) {
    SCOPED_TRACE(source.toStdString());
    std::unique_ptr<ItemRow> row(c->_linked_row(everything, names));
    // The task's title wins over the item's "Essay 2 (final)", which appears in the rename note
    // instead.
    EXPECT_EQ(row->title_text(), "My essay");
    // The item has a due date but its task has none, and the row speaks for the task.
    EXPECT_EQ(row->meta_text(), "No due date");
    const QString inner = QString::fromStdString(names.first);
    EXPECT_EQ(row->notes(), (std::vector<QString>{source + " moved this to " + imports_view::_due_text(moved),
                                                  source + QString::fromUtf8(" renamed this to “Essay 2 (final)”"),
                                                  source + " changed the description", "No longer on " + inner}));
    // The first three notes bring a Use button each, in the order of the notes. The missing note
    // offers nothing to use, so Unlink follows. The button says "calendar" without the article.
    EXPECT_EQ(texts_of(*row), (std::vector<QString>{"Use " + use + " date", "Use " + use + " title",
                                                    "Use " + use + " notes", "Unlink"}));
    EXPECT_EQ(names_of(*row).front(), "Use " + use + " date for My essay");
    EXPECT_EQ(names_of(*row).back(), "Unlink My essay");
    // The actions are the last item of the box, so the one before them is the last note, the
    // missing one.
    auto* missing = static_cast<PaintedTextItem*>(row->box->itemAt(row->box->count() - 2)->layout()->itemAt(0));
    EXPECT_EQ(missing->color(), controls::_color(t.text_muted));
    EXPECT_TRUE(row->mark_text().isEmpty());

    // Done: muted title, the mark at the left with 6 px after it, Unlink at the right.
    Json done = everything;
    // The state alone brings the mark here: the task's completed flag is still false.
    done["state"] = "done";
    std::unique_ptr<ItemRow> finished(c->_linked_row(done, names));
    EXPECT_EQ(finished->mark_text(), "Done");
    EXPECT_EQ(static_cast<PaintedTextItem*>(finished->box->itemAt(0))->color(), controls::_color(t.text_muted));
    QHBoxLayout* a = finished->actions;
    // Mark, 6 px gap, stretch and Unlink. An assertion, because the indexes below would reach null
    // items if there were fewer.
    ASSERT_EQ(a->count(), 4);
    EXPECT_TRUE(dynamic_cast<PaintedTextItem*>(a->itemAt(0)));
    EXPECT_EQ(a->itemAt(1)->spacerItem()->sizeHint().width(), 6);
    EXPECT_EQ(a->stretch(2), 1);
    EXPECT_EQ(a->itemAt(3)->widget()->accessibleName(), "Unlink My essay");
    finished->show();
    lay_out(*finished, 300);
    // The mark is a layout item without a widget of its own, so its place is known from its
    // geometry, and that is right only once the row is laid out.
    const QPoint on_mark = a->itemAt(0)->geometry().center();
    QHelpEvent over(QEvent::ToolTip, on_mark, finished->mapToGlobal(on_mark));
    QCoreApplication::sendEvent(finished.get(), &over);
    EXPECT_EQ(QToolTip::text(), plain::plain_tooltip("Done in Orvane. This doesn't submit anything to " + inner + "."));
    QToolTip::hideText();
  }
  // A task with a due date of its own: that date, not the calendar's.
  Json dated = everything;
  // Only the task gets the date; the item's own due stays at Mar 10, so showing that one would
  // fail.
  dated["task"]["due_at"] = moved;
  EXPECT_EQ(std::unique_ptr<ItemRow>(c->_linked_row(dated, kCalendar))->meta_text(), imports_view::_due_text(moved));
  // Without a task: the item's own title and the calendar's date; not done: Unlink alone, last.
  const Json plain_item{{"key", "p"}, {"title", "Lab"}, {"due", calendar_due}, {"state", "linked"}};
  std::unique_ptr<ItemRow> row(c->_linked_row(plain_item, kCalendar));
  EXPECT_EQ(row->title_text(), "Lab");
  EXPECT_EQ(row->meta_text(), imports_view::_due_text(calendar_due));
  // No flag is set, so there are no notes and with them no Use buttons.
  EXPECT_EQ(texts_of(*row), std::vector<QString>{"Unlink"});
  EXPECT_EQ(row->actions->itemAt(row->actions->count() - 1)->widget()->accessibleName(), "Unlink Lab");
}

TEST_F(ImportColumnTest, ElsewhereRowsAreReadOnly) {
  auto c = column(record());
  // There is no state, so the mark comes from the task's completed flag. The task's empty title is
  // passed over and the item's summary is used.
  const Json item{{"key", "x"}, {"summary", "Quiz"}, {"task", {{"title", ""}, {"completed", true}}}};
  std::unique_ptr<ItemRow> row(c->_elsewhere_row(item));
  EXPECT_EQ(row->title_text(), "Quiz");
  EXPECT_TRUE(buttons_of(*row).empty());
  EXPECT_EQ(row->notes(), std::vector<QString>{"Linked from another calendar"});
  EXPECT_EQ(row->mark_text(), "Done");
  // The mark here comes with no tip.
  row->show();
  lay_out(*row, 300);
  const QPoint on_mark = row->actions->itemAt(0)->geometry().center();
  QHelpEvent over(QEvent::ToolTip, on_mark, row->mapToGlobal(on_mark));
  QCoreApplication::sendEvent(row.get(), &over);
  EXPECT_FALSE(over.isAccepted());
  Json named = item;
  // A name given for the other import replaces the general "another calendar". Its tags must come
  // through as plain characters.
  named["linked_by"] = {{"id", "f2"}, {"name", "Uni <b>2</b>"}};
  named["task"]["completed"] = false;
  std::unique_ptr<ItemRow> other(c->_elsewhere_row(named));
  EXPECT_EQ(other->notes(), std::vector<QString>{"Linked from Uni <b>2</b>"});
  EXPECT_TRUE(other->mark_text().isEmpty());
}

TEST_F(ImportColumnTest, PressesSendOneDecisionThroughThePageEach) {
  auto c = column(record());
  const Json data = controller->view(feed_id);
  const Json item = data["new"][0];
  const std::string key = item["key"].get<std::string>();
  std::unique_ptr<ItemRow> fresh(c->_new_row(item));
  // Reading the view and building rows may leave calls in the log, so it is emptied right before
  // the press.
  fake.control.log.clear();
  buttons_of(*fresh)[1]->click();
  EXPECT_EQ(sent_count("feeds.ignore"), 1);
  // The arguments are searched as JSON text, so the space after the colon is part of the match.
  EXPECT_NE(fake_core::last_args("feeds.ignore").find("\"key\": \"" + key + "\""), std::string::npos);
  EXPECT_NE(fake_core::last_args("feeds.ignore").find("\"id\": \"" + feed_id + "\""), std::string::npos);
  EXPECT_EQ(page->renders, 1);
  // The view is read again: after the press the item is listed under "ignored". The earlier data
  // is a copy and still has it under "new".
  std::unique_ptr<ItemRow> ignored(c->_ignored_row(controller->view(feed_id)["ignored"][0]));
  buttons_of(*ignored)[0]->click();
  EXPECT_EQ(sent_count("feeds.unignore"), 1);
  EXPECT_EQ(page->renders, 2);

  // Link… hands the page copies of the record and the item.
  buttons_of(*fresh)[0]->click();
  // The page's list of operations holds the link alone: ignoring and unignoring went out as
  // commands and did not open anything through it.
  ASSERT_EQ(page->names(), std::vector<std::string>{"link"});
  EXPECT_EQ(page->ops[0].feed, c->feed);
  EXPECT_EQ(page->ops[0].item, item);

  // Linked: Unlink and each Use send their command with the key and the field.
  controller->link_new(feed_id, key);
  const Json linked = controller->view(feed_id)["linked"][0];
  // The differences are set by hand on a copy, which is enough for the row to offer all three Use
  // buttons.
  Json noted = linked;
  noted["moved_due"] = "2030-03-14T17:00:00+00:00";
  noted["renamed"] = true;
  noted["description_changed"] = true;
  std::unique_ptr<ItemRow> row(c->_linked_row(noted, kCalendar));
  const std::vector<QPushButton*> b = buttons_of(*row);
  ASSERT_EQ(b.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    // The description's button reads "Use calendar notes", but the field sent is "description".
    const char* field = i == 0 ? "due" : i == 1 ? "title" : "description";
    SCOPED_TRACE(field);
    fake.control.log.clear();
    // Any message the press raises is collected here instead of waiting for an answer. What it
    // says does not matter to this check, just the command sent.
    dialog_testing::warnings_of([&] { b[i]->click(); });
    EXPECT_EQ(sent_count("feeds.use_feed_value"), 1);
    EXPECT_NE(fake_core::last_args("feeds.use_feed_value").find(std::string("\"field\": \"") + field + "\""),
              std::string::npos);
  }
  fake.control.log.clear();
  // The Use presses may have drawn the page too, so the unlink is measured against the count at
  // this point.
  const int renders = page->renders;
  b[3]->click();
  EXPECT_EQ(sent_count("feeds.unlink"), 1);
  EXPECT_EQ(page->renders, renders + 1);
}

TEST_F(ImportColumnTest, APressOnAHeldImportShowsTheReasonAndChangesNothing) {
  auto c = column(record());
  const Json item = controller->view(feed_id)["new"][0];
  auto* row = c->_new_row(item);
  // Owned by the column, yet deleting it earlier is fine: a QObject leaves its parent's child list
  // when it is destroyed.
  row->setParent(c.get());
  // With no imports allowed the existing one becomes held, and a press on its rows is refused. The
  // row was built before that, so its buttons are still there.
  controller->set_max_imports(0);
  page->show();
  fake.control.log.clear();
  // The draw after the refusal releases the row whose button was pressed.
  page->on_render = [&] { delete row; };
  // The row is deleted while its button's click is still running, so the press handler must not
  // touch the row or the button once the page has drawn.
  const std::vector<QString> shown = dialog_testing::warnings_of([&] { row->findChildren<QPushButton*>()[1]->click(); });
  // The row is gone by now. Left in place, the hook would delete it a second time at the next
  // draw.
  page->on_render = {};
  EXPECT_EQ(shown, std::vector<QString>{QString::fromStdString(*controller->_held(feed_id))});
  // The refusal comes before anything is sent, yet the page is still drawn once.
  EXPECT_EQ(sent_count("feeds.ignore"), 0);
  EXPECT_EQ(page->renders, 1);
}

TEST_F(ImportColumnTest, TheColumnMayEndWhileThePagesLinkSheetRuns) {
  // A plain pointer, because the hook below deletes the column in the middle of the press. An
  // owning pointer would delete it again.
  auto* c = new ImportColumn(*page, record());
  c->set_data(record(), controller->view(feed_id), {});
  const Json item = controller->view(feed_id)["new"][0];
  ItemRow* row = c->_new_row(item);
  row->setParent(c);
  // Copied before the press, since the column and its record no longer exist when the comparison
  // is made.
  const Json held_then = c->feed;
  // Runs while the page handles the link, with the click still on the stack. The column takes its
  // child row and the pressed button with it, so the handler must not use any of them afterwards.
  page->during = [&](const imports_testing::TestImportsPage::Op&) { delete c; };
  row->findChildren<QPushButton*>()[0]->click();
  page->during = {};
  ASSERT_EQ(page->names(), std::vector<std::string>{"link"});
  // The record and item are still intact after the column's end, which holds because the page
  // received copies and not references into the column or row.
  EXPECT_EQ(page->ops[0].feed, held_then);
  EXPECT_EQ(page->ops[0].item, item);
}

}  // namespace
