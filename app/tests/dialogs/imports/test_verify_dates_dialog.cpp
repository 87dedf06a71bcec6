// The Verify dates review sheet: its heading and summary, the four sections in their order, the
// moves section's check boxes and cap, the Move button's count, the rows' texts and sizes, the
// ways out, the painted check boxes' keys, clicks and accessibility, and the painted rows'
// colours in both looks.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "dialogs/imports/verify_dates_dialog.h"
#include "dialogs/imports/verify_row.h"
#include "rules/imports_texts.h"
#include "tests/dialogs/dialog_test_support.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

namespace {

using dialogs::VerifyDatesDialog;
using dialogs::VerifyRow;
using imports::VerifyReport;
using Json = corebridge::Json;

// The soft break as a one-character string, for taking it out of painted text or looking for it
// there.
const QString ZWSP = QString(QChar(static_cast<char16_t>(imports_view::ZWSP)));

// One entry of the moves section. The index keeps key, task id and title distinct (k0, t0, Essay
// 0) while all share feed f1. A null due leaves the field out altogether, which a row words as "No
// due date".
Json to_move(int i, const char* due = "2026-03-06T09:00:00+00:00") {
  Json e = {{"id", "f1"}, {"key", "k" + std::to_string(i)}, {"task_id", "t" + std::to_string(i)},
            {"title", "Essay " + std::to_string(i)}, {"calendar_due", "2026-03-09T17:00:00Z"},
            {"feed_name", "History"}};
  if (due) e["due"] = due;
  return e;
}

// A report with nothing but n moves, keyed k0 to k(n-1), so the last key of moves(301) is k300.
VerifyReport moves(int n) {
  VerifyReport r{.checked = 1, .linked = n};
  for (int i = 0; i < n; ++i) r.to_move.push_back(to_move(i));
  return r;
}

// One entry in each of the four sections. The counts 2 and 3 are set by hand and are not derived
// from the entries.
VerifyReport every_section() {
  VerifyReport r{.checked = 2, .linked = 3};
  r.to_move = {to_move(0)};
  r.moved = {{{"title", "Quiz"}, {"from", "2026-03-05T17:00:00Z"}, {"to", "2026-03-07T17:00:00Z"}, {"feed_name", "Maths"}}};
  r.missing = {{{"title", "Old lab"}, {"feed_name", "Maths"}}};
  r.failed = {{{"feed_name", "Physics"}, {"error", "The calendar did not answer."}}};
  return r;
}

class VerifyDatesDialogTest : public dialog_testing::SheetTest {
 protected:
  // The report is taken by value, so a test can go on changing its own copy and open another sheet
  // from it.
  std::unique_ptr<VerifyDatesDialog> sheet(VerifyReport report) {
    auto d = std::make_unique<VerifyDatesDialog>(&window, std::move(report));
    d->show();
    return d;
  }
  // Tests index this list by section order, so it relies on findChildren returning the rows in the
  // order they are laid out.
  static std::vector<VerifyRow*> rows(const VerifyDatesDialog& d) {
    const QList<VerifyRow*> found = d.findChildren<VerifyRow*>();
    return {found.begin(), found.end()};
  }
  // QString::remove edits in place, hence the parameter by value: the caller's text keeps its
  // breaks.
  static QString plain(QString text) { return text.remove(ZWSP); }
  // What the sections layout holds, in order: "caption:…", "note:…", "label:…", "row:…" and
  // "gap:N" for spacing.
  static std::vector<std::string> outline(const VerifyDatesDialog& d) {
    std::vector<std::string> out;
    // Walking the layout rather than the child widgets gives the order on screen and also the
    // spacing, which is no widget.
    for (int i = 0; i < d.sections->count(); ++i) {
      QLayoutItem* item = d.sections->itemAt(i);
      if (QWidget* w = item->widget()) {
        if (auto* row = qobject_cast<VerifyRow*>(w)) out.push_back("row:" + row->accessibleName().toStdString());
        else if (auto* label = qobject_cast<QLabel*>(w))
          out.push_back((label->font().pixelSize() == 14 ? "caption:" : "label:") + label->text().toStdString());
      } else if (QSpacerItem* s = item->spacerItem()) {
        // Only a fixed spacer with a height counts as a gap; a stretch that fills the rest of the
        // area expands and is left out.
        if (s->sizeHint().height() > 0 && s->expandingDirections() == Qt::Orientations())
          out.push_back("gap:" + std::to_string(s->sizeHint().height()));
      }
    }
    return out;
  }
  // Matches the exact text and gives null when there is no such button, so a changed label shows
  // up as a null pointer.
  static QPushButton* button(const VerifyDatesDialog& d, const QString& text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
};

TEST_F(VerifyDatesDialogTest, NothingFoundSaysSoAboveAnEmptyArea) {
  // The counts are set but the four lists are empty; it is the lists that decide between this
  // summary and the counting one.
  auto d = sheet(VerifyReport{.checked = 2, .linked = 5});
  EXPECT_EQ(d->windowTitle(), "Verify dates");
  EXPECT_EQ(d->minimumWidth(), 480);
  EXPECT_EQ(d->maximumWidth(), 600);
  const std::vector<QString> texts = dialog_testing::label_texts(d.get());
  EXPECT_EQ(texts, (std::vector<QString>{"Verify dates", "Everything matches your calendars.",
                                         "Checked 2 calendars and 5 linked tasks."}));
  EXPECT_EQ(d->summary->text(), "Everything matches your calendars.");
  EXPECT_EQ(d->scroll->minimumHeight(), 90);
  EXPECT_TRUE(outline(*d).empty());
  EXPECT_EQ(d->move_button, nullptr);
  const QList<QPushButton*> buttons = d->findChildren<QPushButton*>();
  // Without moves there is no Move button, and Done takes over the primary name and the default
  // role.
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), "Done");
  EXPECT_EQ(buttons[0]->objectName(), "primary");
  EXPECT_TRUE(buttons[0]->isDefault());
  EXPECT_EQ(d->scroll->viewport()->objectName(), "verifyViewport");
  EXPECT_EQ(d->scroll->widget()->objectName(), "verifyBody");
  EXPECT_TRUE(d->scroll->styleSheet().isEmpty());
}

TEST_F(VerifyDatesDialogTest, SummaryCountsDecideTheirOwnWords) {
  struct Case {
    int checked, linked;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, "Checked 0 calendars and 0 linked tasks."},
      {1, 1, "Checked 1 calendar and 1 linked task."},
      {1, 2, "Checked 1 calendar and 2 linked tasks."},
      {2, 1, "Checked 2 calendars and 1 linked task."},
  };
  for (const Case& k : cases) {
    // Entries are needed here: with empty lists the summary would be the "Everything matches" line
    // and the counts would not be in it.
    VerifyReport r = every_section();
    r.checked = k.checked;
    r.linked = k.linked;
    auto d = sheet(r);
    EXPECT_EQ(d->summary->text(), k.line);
  }
}

TEST_F(VerifyDatesDialogTest, SectionsKeepTheirOrderWithGapsBetween) {
  VerifyReport r = every_section();
  // Sizes that differ do not reorder anything.
  r.failed.push_back({{"feed_name", "Art"}, {"error", "Gone"}});
  r.failed.push_back({{"feed_name", "Music"}, {"error", "Gone"}});
  auto d = sheet(r);
  EXPECT_EQ(d->summary->text(), "Checked 2 calendars and 3 linked tasks.");
  // A gap of 6 stands between two sections, with none before the first or after the last.
  const std::vector<std::string> want = {
      "caption:Moved in your calendar",
      "label:You changed these dates yourself, and the assignment has moved since. Checked ones move to the "
      "calendar's date.",
      "row:Essay 0",
      "gap:6",
      "caption:Moved for you",
      "label:These still followed their assignments, so syncing moved them.",
      "row:Quiz",
      "gap:6",
      "caption:No longer in your calendar",
      "label:Their tasks stay in your lists.",
      "row:Old lab",
      "gap:6",
      "caption:Couldn't check",
      "label:The other calendars were still checked.",
      "row:Physics",
      "row:Art",
      "row:Music",
  };
  EXPECT_EQ(outline(*d), want);

  // One section alone has no gap and the footer has Done alone.
  VerifyReport only;
  // The report's other lists stay empty, so the sheet has just the one section.
  only.missing = r.missing;
  auto lone = sheet(only);
  EXPECT_EQ(outline(*lone),
            (std::vector<std::string>{"caption:No longer in your calendar", "label:Their tasks stay in your lists.",
                                      "row:Old lab"}));
  EXPECT_EQ(lone->findChildren<QCheckBox*>().size(), 0);
  EXPECT_NE(button(*lone, "Done"), nullptr);
  EXPECT_EQ(lone->move_button, nullptr);

  // The one calendar there is could not be checked: no others to speak of.
  VerifyReport single;
  single.failed = {{{"feed_name", "Physics"}, {"error", "Gone"}}};
  // Nothing was checked, so the note about other calendars is left out. The temporary sheet lives
  // until the end of the statement, and outline returns copied strings.
  EXPECT_EQ(outline(*sheet(single)), (std::vector<std::string>{"caption:Couldn't check", "row:Physics"}));
  // One calendar checked gives the singular note; the two checked in the report above gave "The
  // other calendars were".
  single.checked = 1;
  EXPECT_EQ(outline(*sheet(single)), (std::vector<std::string>{"caption:Couldn't check",
                                                                "label:The other calendar was still checked.",
                                                                "row:Physics"}));
}

TEST_F(VerifyDatesDialogTest, RowsCarryTheirDatesNamesAndFallbacks) {
  VerifyReport r;
  // The first move has no date of its own and the second has no calendar name.
  r.to_move = {to_move(0, nullptr), to_move(1)};
  r.to_move[1].erase("feed_name");
  // Neither title nor new date: the row falls back to "Untitled" and "No due date".
  r.moved = {{{"from", "2026-03-05T17:00:00Z"}}};
  r.failed = {{{"feed_name", "Physics"}, {"error", "No answer"}}};
  auto d = sheet(r);
  const std::vector<VerifyRow*> all = rows(*d);
  ASSERT_EQ(all.size(), 4u);
  // The expected dates come from the formatter the app has, so this test pins which date stands on
  // which side of the arrow, not how a date is written.
  const QString calendar = imports_view::verify_due_text(Json("2026-03-09T17:00:00Z"));
  const QString own = imports_view::verify_due_text(Json("2026-03-06T09:00:00+00:00"), true);
  EXPECT_EQ(all[0]->accessibleDescription(), "No due date \u2192 " + calendar + "\nHistory");
  EXPECT_EQ(all[1]->accessibleDescription(), own + " \u2192 " + calendar + "\n") << "an empty second line stays";
  // The empty calendar name still makes a line item, which is what keeps the two heights below
  // equal.
  EXPECT_EQ(all[1]->line_items().size(), 2u);
  EXPECT_EQ(all[2]->accessibleName(), "Untitled");
  EXPECT_EQ(all[2]->accessibleDescription(),
            imports_view::verify_due_text(Json("2026-03-05T17:00:00Z")) + " \u2192 No due date\n");
  EXPECT_EQ(all[3]->accessibleName(), "Physics");
  EXPECT_EQ(all[3]->accessibleDescription(), "No answer");
  // Empty lines still take their height, so a row never shrinks by one.
  EXPECT_EQ(all[0]->heightForWidth(400), all[1]->heightForWidth(400));
  ASSERT_NE(all[0]->check(), nullptr);
  EXPECT_EQ(all[0]->check()->accessibleName(), "Move Essay 0");
  EXPECT_EQ(all[0]->check()->cursor().shape(), Qt::PointingHandCursor);
  // Rows outside the moves section have no check box, so callers must expect null.
  EXPECT_EQ(all[2]->check(), nullptr);
}

TEST_F(VerifyDatesDialogTest, FeedTextStaysText) {
  const QString markup = QStringLiteral("<b>x</b><img src=x>");
  VerifyReport r;
  r.to_move = {to_move(0)};
  r.to_move[0]["title"] = markup.toStdString();
  r.to_move[0]["feed_name"] = markup.toStdString();
  r.failed = {{{"feed_name", markup.toStdString()}, {"error", markup.toStdString()}}};
  auto d = sheet(r);
  const std::vector<VerifyRow*> all = rows(*d);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->accessibleName(), markup);
  EXPECT_EQ(all[0]->check()->accessibleName(), "Move " + markup);
  // A Qt tooltip that looks like markup is drawn as rich text, so the title has to go through
  // plain_tooltip first.
  EXPECT_EQ(all[0]->toolTip(), plain::plain_tooltip(markup));
  // The painted title may hold soft breaks, so they are taken out before comparing.
  EXPECT_EQ(plain(all[0]->title_item().text().text()), markup);
  EXPECT_TRUE(all[0]->accessibleDescription().endsWith("\n" + markup));
  EXPECT_EQ(all[1]->accessibleDescription(), markup);
  // A long run gets soft breaks in the painting, none in what is heard.
  const QString run(60, QLatin1Char('a'));
  VerifyReport longer;
  longer.missing = {{{"title", run.toStdString()}}};
  auto l = sheet(longer);
  EXPECT_TRUE(rows(*l)[0]->title_item().text().text().contains(ZWSP));
  EXPECT_EQ(rows(*l)[0]->accessibleName(), run);
}

TEST_F(VerifyDatesDialogTest, TheMovesSectionShowsAtMostThreeHundredRows) {
  // 300 rows fill the cap exactly and 301 is the first count past it.
  for (const int n : {300, 301}) {
    SCOPED_TRACE(n);
    auto d = sheet(moves(n));
    EXPECT_EQ(d->checks.size(), 300u);
    EXPECT_EQ(rows(*d).size(), 300u);
    const std::vector<std::string> laid = outline(*d);
    // With 300 moves the last item is the last row; with 301 it is this label.
    const bool more = laid.back() == "label:\u2026and 1 more, moved with these.";
    EXPECT_EQ(more, n == 301) << laid.back();
    EXPECT_EQ(d->move_button->text(), QString("Move %1 tasks").arg(n));
    // The chosen moves include the entry that has no row: 301 chosen with 300 check boxes.
    EXPECT_EQ(d->selected().size(), static_cast<std::size_t>(n));
    if (n == 301) {
      // Unticking one shown row also holds back the entry without a row: 301 - 1 - 1 = 299.
      // Ticking it again brings both back.
      d->checks[5].first->setChecked(false);
      EXPECT_EQ(d->move_button->text(), "Move 299 tasks");
      d->checks[5].first->setChecked(true);
      EXPECT_EQ(d->move_button->text(), "Move 301 tasks");
      // The entry without a row comes last, after the 300 shown ones k0 to k299.
      EXPECT_EQ(d->selected().back(), (std::pair<std::string, std::string>{"f1", "k300"}));
    }
  }
}

TEST_F(VerifyDatesDialogTest, TheMoveButtonCountsTheChosenTasks) {
  auto d = sheet(moves(3));
  ASSERT_NE(d->move_button, nullptr);
  EXPECT_EQ(d->move_button->objectName(), "primary");
  EXPECT_TRUE(d->move_button->isDefault());
  EXPECT_EQ(d->move_button->text(), "Move 3 tasks");
  // Unticking the first and the last leaves the middle one, so a choice taken by position instead
  // of by box would show.
  d->checks[0].first->setChecked(false);
  d->checks[2].first->setChecked(false);
  EXPECT_EQ(d->move_button->text(), "Move 1 task");
  // A move is a pair of feed id and key; the task id is not part of it.
  EXPECT_EQ(d->selected(), (import_sheets::Moves{{"f1", "k1"}}));
  d->checks[1].first->setChecked(false);
  EXPECT_EQ(d->move_button->text(), "Move 0 tasks");
  EXPECT_FALSE(d->move_button->isEnabled());
  EXPECT_TRUE(d->selected().empty());
  // A disabled button ignores clicks, so the handler is called directly: it must itself refuse an
  // empty choice and leave the sheet open.
  d->_move();
  EXPECT_TRUE(d->isVisible());
  // Ticking a box has to enable the button again, or the click after it would do nothing.
  d->checks[1].first->click();
  d->move_button->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

// A moves row stands for its check box: Tab reaches it, Space and a click on the box toggle it
// (a click beside the box does not), the pointer over the box is a hand, and it is heard as the
// check box. Rows of the other sections take none of it.
TEST_F(VerifyDatesDialogTest, AMovesRowTakesKeysClicksAndAccessibilityForItsCheckBox) {
  VerifyReport r = moves(2);
  r.failed = {{{"feed_name", "Physics"}, {"error", "Gone"}}};
  auto d = sheet(r);
  const std::vector<VerifyRow*> all = rows(*d);
  ASSERT_EQ(all.size(), 3u);
  VerifyRow* first = all[0];
  // The row itself is the Tab stop, standing in for the check box inside it.
  EXPECT_EQ(first->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(all[2]->focusPolicy(), Qt::NoFocus);
  // The focus chain also holds widgets that take no Tab or are hidden, so the walk skips to the
  // first one Tab could land on. If it comes round to its start, the comparison below fails.
  QWidget* next = first->nextInFocusChain();
  while (next != first && !((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(d.get()))) next = next->nextInFocusChain();
  EXPECT_EQ(next, all[1]) << "Tab goes from box to box";

  // The point is in the row's own coordinates, as are the mouse events sent to it.
  const QPoint box = first->check_rect().center();
  const auto move_to = [first](QPoint at) {
    // Sent straight to the row, so the test does not depend on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, at, first->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(first, &move);
  };
  move_to(box);
  EXPECT_EQ(first->cursor().shape(), Qt::PointingHandCursor);
  // Ten pixels from the right edge at half height is well away from the box.
  move_to(QPoint(first->width() - 10, first->height() / 2));
  EXPECT_NE(first->cursor().shape(), Qt::PointingHandCursor);

  QTest::mouseClick(first, Qt::LeftButton, {}, box);
  EXPECT_FALSE(first->check()->isChecked());
  EXPECT_EQ(d->move_button->text(), "Move 1 task");
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 10, first->height() / 2));
  EXPECT_FALSE(first->check()->isChecked()) << "beside the box";
  // The key goes to the row, not to the check box, and ticks the box that the click above
  // unticked.
  QTest::keyClick(first, Qt::Key_Space);
  EXPECT_TRUE(first->check()->isChecked());
  EXPECT_EQ(d->move_button->text(), "Move 2 tasks");

  // Qt keeps the interface in its cache and owns it, so it is not deleted here.
  QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(first);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->role(), QAccessible::CheckBox);
  EXPECT_EQ(heard->text(QAccessible::Name), "Move Essay 0");
  // The name is the box's action, so the row's title is heard at the head of the description
  // instead.
  EXPECT_TRUE(heard->text(QAccessible::Description).startsWith("Essay 0\n"));
  EXPECT_TRUE(heard->state().checkable);
  EXPECT_TRUE(heard->state().checked);
  ASSERT_NE(heard->actionInterface(), nullptr);
  // The action must reach the same check box, and the state is then read again through the same
  // interface.
  heard->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(first->check()->isChecked());
  EXPECT_FALSE(heard->state().checked);
  QAccessibleInterface* failed = QAccessible::queryAccessibleInterface(all[2]);
  ASSERT_NE(failed, nullptr);
  EXPECT_NE(failed->role(), QAccessible::CheckBox);
  QTest::keyClick(all[2], Qt::Key_Space);
  // Two moves less the one unticked through accessibility leave one: Space on the failed row
  // changed nothing.
  EXPECT_EQ(d->selected().size(), 1u);
}

TEST_F(VerifyDatesDialogTest, EveryOtherWayOutRejects) {
  for (const char* way : {"Not now", "Done", "Esc"}) {
    SCOPED_TRACE(way);
    // Done exists only on a sheet without moves and "Not now" only beside the Move button, so each
    // way needs its own report.
    auto d = sheet(std::string(way) == "Done" ? VerifyReport{} : moves(2));
    if (std::string(way) == "Esc") QTest::keyClick(d.get(), Qt::Key_Escape);
    else button(*d, way)->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
  auto d = sheet(moves(1));
  EXPECT_GE(button(*d, "Not now")->minimumWidth(), 92);
  EXPECT_GE(d->move_button->minimumWidth(), 120);
  EXPECT_FALSE(button(*d, "Not now")->isDefault());
}

TEST_F(VerifyDatesDialogTest, TheAreaAsksForAtMost420Pixels) {
  // These heights are 90 plus 64 a row up to 420: one row gives 154, five give 410, and six would
  // give 474 but stop at the cap.
  const std::pair<int, int> cases[] = {{0, 90}, {1, 154}, {5, 410}, {6, 420}, {400, 420}};
  for (const auto& [n, height] : cases) {
    VerifyReport r;
    for (int i = 0; i < n; ++i) r.missing.push_back({{"title", "Lab"}, {"feed_name", "Maths"}});
    auto d = sheet(r);
    EXPECT_EQ(d->scroll->minimumHeight(), height) << n;
  }
  // Entries past the shown moves count too.
  auto d = sheet(moves(301));
  // The count is of the report's entries, not of the 300 rows laid out.
  EXPECT_EQ(d->_row_count(), 301);
}

// The colour nearest `want` inside `band` of `image`.
QColor nearest(const QImage& image, const QRect& band, const QColor& want) {
  QColor best;
  // Larger than any channel difference, which is 255 at most, so the first pixel is taken. An
  // empty band gives back an invalid colour.
  int gap = 1 << 20;
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = band.left(); x <= band.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The distance is the largest of the three channel differences: 10, 3 and 0 make 10.
      const int g = std::max({std::abs(c.red() - want.red()), std::abs(c.green() - want.green()),
                              std::abs(c.blue() - want.blue())});
      if (g < gap) {
        gap = g;
        best = c;
      }
    }
  return best;
}

QColor over(const QColor& top, const QColor& under) {
  // Plain alpha blending onto an opaque colour: white at alpha 0.25 over black gives 0.25 in each
  // channel. The alpha of the lower colour is not looked at.
  const double a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                          top.blueF() * a + under.blueF() * (1 - a));
}

TEST_F(VerifyDatesDialogTest, RowsPaintTheirPanelBorderAndInks) {
  for (const bool tahoe : {true, false}) {
    SCOPED_TRACE(tahoe ? "glass" : "minimal");
    theme::set_tahoe(tahoe);
    // The tokens are read after the look and the theme are set, in every round, since the expected
    // colours come from them.
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    const theme::ThemeTokens& t = theme::current_tokens();
    VerifyReport r;
    r.to_move = {to_move(0)};
    r.failed = {{{"feed_name", "Physics"}, {"error", "MMMMMMMM"}}};
    auto d = sheet(r);
    for (VerifyRow* row : rows(*d)) {
      // A fixed width of 420 with the matching height lets the text bands below be worked out in
      // numbers.
      row->resize(420, row->heightForWidth(420));
      const QColor bg = controls::_color(t.bg);
      QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
      // The row is painted without its window background, so this fill is what shows through
      // wherever its colours are translucent.
      image.fill(bg);
      QPainter p(&image);
      row->render(&p, {}, {}, QWidget::DrawChildren);
      // The painter has to finish before the image's pixels are read.
      p.end();
      const QColor panel = over(controls::_color(t.panel_soft), bg);
      // Near the bottom right corner there is bare panel, clear of the text.
      EXPECT_TRUE(look_test::near_color(image.pixelColor(row->width() - 20, row->height() - 4), panel, 3));
      // The middle of the top pixel row lies on the border, whose colour is expected over the
      // background and not over the panel.
      EXPECT_TRUE(look_test::near_color(image.pixelColor(row->width() / 2, 0), over(controls::_color(t.line), bg), 3));
      const int left = row->text_left();
      // The title can wrap, so its height is asked for at the width left between the text's start
      // and a right margin of 12.
      const int title_h = row->title_item().text().height_for_width(420 - left - 12);
      const QRect title_band(left, 8, 420 - left - 12, title_h);
      // The line below starts 2 pixels under the title, which itself starts at 8.
      const QRect line_band(left, 8 + title_h + 2, 420 - left - 12, 14);
      // Only a move and a failed entry are in this report, so a row without a check box is the
      // failed one.
      const bool failed = row->check() == nullptr;
      const QColor line_ink = controls::_color(failed ? t.danger : t.accent);
      // Smoothed glyph edges blend into the panel, so the test looks for the pixel nearest the ink
      // and allows 40 a channel, against 3 for the flat areas.
      EXPECT_TRUE(look_test::near_color(nearest(image, title_band, controls::_color(t.text)), controls::_color(t.text), 40));
      EXPECT_TRUE(look_test::near_color(nearest(image, line_band, line_ink), line_ink, 40));
      // The title is not in the line's ink.
      EXPECT_FALSE(look_test::near_color(nearest(image, title_band, line_ink), line_ink, 40));
    }
  }
}

}  // namespace
