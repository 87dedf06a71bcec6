// The Settings sheet's Tasks & lists page: its groups and the task defaults' signals, a list's
// name saved only when it really changes, a picked colour, the two chips and the ids hidden from
// All Tasks, and the rows' look without a sheet of their own.
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>

#include "dialogs/settings/settings_dialog.h"
#include "look/theme.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/forms/round_combo.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/color_popover.h"
#include "widgets/settings/list_row.h"
#include "widgets/switch.h"
#include "widgets/sync_tag.h"

namespace {

using dialog_testing::genre;
using look_test::near_color;
using settings_dialog::SettingsDialog;
using settings_dialog::SettingsOptions;

class SettingsLists : public dialog_testing::SheetTest {
 protected:
  // Shows the sheet, switches to the lists page and then runs the event loop, so pending layout
  // work is done before a test measures widths or clicks.
  std::unique_ptr<SettingsDialog> open(const SettingsOptions& options) {
    auto dialog = std::make_unique<SettingsDialog>(&window, options);
    dialog->show();
    dialog->show_tab(settings_dialog::LISTS);
    QApplication::processEvents();
    return dialog;
  }
  // The tests rely on this order: row 0 is g-home and row 1 is g-work.
  static SettingsOptions with_lists() {
    SettingsOptions options;
    options.genres = {genre("g-home", "Home", "#4A9FFF"), genre("g-work", "Work", "#81C784")};
    return options;
  }
};

// Looks the page up by its key, since its index in the stack depends on which pages the sheet has.
// Gives null if there is no such page; the qobject_cast in the first test passes that null on to
// its assertion.
QWidget* lists_page(SettingsDialog& dialog) {
  for (const auto& [key, index] : dialog._page_index)
    if (key == settings_dialog::LISTS) return dialog._pages->widget(index);
  return nullptr;
}

// Keeps the order in which findChildren yields the labels, so the comparisons below fix the order
// on the page as well as the wording.
QStringList texts_named(const QWidget* page, const char* name) {
  QStringList out;
  for (const QLabel* label : page->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
  return out;
}

TEST_F(SettingsLists, NoListsShowsTheNoteUnderTheSyncedCaption) {
  // A copy with an account service: what follows the account wears its tag.
  const app_testing::ScopedAnswers with_sync({.account_service = true});
  auto dialog = open({});
  auto* scroll = qobject_cast<QScrollArea*>(lists_page(*dialog));
  ASSERT_NE(scroll, nullptr) << "the page is its own scroll area";
  QWidget* body = scroll->widget();
  EXPECT_EQ(body->objectName(), "settingsBody");
  EXPECT_EQ(body->layout()->contentsMargins(), QMargins(0, 0, 10, 0));
  EXPECT_EQ(texts_named(body, "settingsCaption"), (QStringList{"Tasks", "Notifications", "Calendar imports", "Lists"}));
  EXPECT_EQ(texts_named(body, "settingsTitle"), (QStringList{"Default planned time", "Default due time",
                                                             "Push moves a task by", "Week starts on",
                                                             "Due date reminders", "Calendar imports"}));
  // A label narrower than its text's advance would have been squeezed by the tag beside it, and
  // its text wrapped or cut.
  for (const QLabel* title : body->findChildren<QLabel*>(QStringLiteral("settingsTitle")))
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()))
        << "on one line beside its tag: " << title->text().toStdString();
  // The four task defaults and the Lists caption follow the account; the rest stay here.
  EXPECT_EQ(body->findChildren<SyncTag*>().size(), 5u);
  // The last caption is "Lists", as the order checked above shows. Its tag is a neighbour and not
  // a child, so the search starts from their shared parent.
  const QLabel* lists = body->findChildren<QLabel*>(QStringLiteral("settingsCaption")).back();
  EXPECT_EQ(lists->parentWidget()->findChildren<SyncTag*>().size(), 1u);
  EXPECT_EQ(texts_named(body, "settingsNote"), QStringList{"Your lists will show here."});
  EXPECT_TRUE(dialog->_list_rows.empty());
  EXPECT_TRUE(body->findChildren<list_row::ListRow*>().empty());

  QStringList push;
  // Row i stands for i + 1 days, with 7 worded as "1 week". The default is therefore the last row,
  // and push_days = 3 shows row 2.
  for (int i = 0; i < dialog->push_combo->count(); ++i) push << dialog->push_combo->itemText(i);
  EXPECT_EQ(push, (QStringList{"1 day", "2 days", "3 days", "4 days", "5 days", "6 days", "1 week"}));
  EXPECT_EQ(dialog->push_combo->currentText(), "1 week");
  // This second sheet is a temporary and lives just to the end of the statement; the first one
  // stays open meanwhile.
  EXPECT_EQ(open({.push_days = 3})->push_combo->currentText(), "3 days");
}

TEST_F(SettingsLists, TaskDefaultsReportEachChoice) {
  auto dialog = open({.week_start = "mon@07"});
  EXPECT_EQ(dialog->week_start_combo->currentText(), "Monday");
  QSignalSpy week(dialog.get(), &SettingsDialog::week_start_changed);
  QSignalSpy push(dialog.get(), &SettingsDialog::push_days_changed);
  QSignalSpy reminders(dialog.get(), &SettingsDialog::desktop_notifications_changed);
  QSignalSpy imports(dialog.get(), &SettingsDialog::imports_requested);
  // The sheet opened on Monday, row 1, so Sunday comes first: picking the current row again would
  // emit nothing. Going there and back gives two real changes.
  dialog->week_start_combo->setCurrentIndex(0);
  dialog->week_start_combo->setCurrentIndex(1);
  ASSERT_EQ(week.count(), 2);
  EXPECT_EQ(week.at(0).at(0).toString(), "sun@07") << "the day changes, the hour stays";
  EXPECT_EQ(week.at(1).at(0).toString(), "mon@07");
  dialog->push_combo->setCurrentIndex(2);
  ASSERT_EQ(push.count(), 1);
  // Row 2 is reported as the number of days, 3, and not as the row's index.
  EXPECT_EQ(push.at(0).at(0).toInt(), 3);
  dialog->notifications_switch->setChecked(true);
  ASSERT_EQ(reminders.count(), 1);
  EXPECT_TRUE(reminders.at(0).at(0).toBool());
  EXPECT_EQ(dialog->imports_button->text(), "Open");
  QTest::mouseClick(dialog->imports_button, Qt::LeftButton);
  EXPECT_EQ(imports.count(), 1);
}

// The steps share one row and run in order, each judged against the name the step before left
// behind. "  Work  " is sent once as "Work"; confirmed again it trims to the name already kept, so
// nothing goes out. Reordering the steps would change what each should send.
TEST_F(SettingsLists, ANameIsSentOnlyWhenItReallyChanges) {
  const SettingsOptions options = with_lists();
  auto dialog = open(options);
  ASSERT_EQ(dialog->_list_rows.size(), 2u);
  list_row::ListRow* row = dialog->_list_rows[0];
  QSignalSpy changed(dialog.get(), &SettingsDialog::genre_changed);
  struct Step {
    const char* typed;
    const char* sent;  // null: nothing
    const char* kept;  // the record's name afterwards
  };
  const Step steps[] = {
      {"  Work  ", "Work", "Work"},  // trimmed
      {"  Work  ", nullptr, "Work"},  // confirmed again, unchanged
      {"Home", "Home", "Home"},      // back again
      {"home", "home", "home"},      // letter case counts
      {"Home", "Home", "Home"},
      {"", nullptr, "Home"},         // emptied: ignored
      {"   ", nullptr, "Home"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    // Cleared at each step, so the counts below speak of this step alone.
    changed.clear();
    row->name->setText(QString::fromUtf8(step.typed));
    // setText only fills the field; the Return key is what confirms the name. A count of exactly 1
    // also rules out one key press being reported twice.
    QTest::keyClick(row->name, Qt::Key_Return);
    if (step.sent) {
      ASSERT_EQ(changed.count(), 1);
      EXPECT_EQ(changed.at(0).at(0).toString(), "g-home");
      // The map carries just the field that changed, so a rename says nothing about the colour.
      EXPECT_EQ(changed.at(0).at(1).toMap(), (QVariantMap{{"name", QString::fromUtf8(step.sent)}}));
    } else {
      EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_EQ(row->genre->name, step.kept);
    EXPECT_EQ(row->name->text(), QString::fromUtf8(step.typed)) << "the field is never rewritten";
    // The chip's spoken name follows the record and not the field: after an emptied field it still
    // says "Count Home in week time".
    EXPECT_EQ(row->week_chip->accessibleName(), QStringLiteral("Count %1 in week time").arg(step.kept));
  }
  EXPECT_EQ(options.genres[0].name, "Home") << "the caller's records are not touched";
  EXPECT_EQ(dialog->_list_rows[1]->genre->name, "Work");
}

TEST_F(SettingsLists, APickedColourRecoloursTheRowAndTheNextPopoverStartsThere) {
  auto dialog = open(with_lists());
  list_row::ListRow* row = dialog->_list_rows[0];
  QSignalSpy changed(dialog.get(), &SettingsDialog::genre_changed);

  // The list's own colour, in any case: nothing.
  for (const char* same : {"#4A9FFF", "#4a9fff"}) {
    // A QPointer turns null once its card is destroyed, so it can be held past the card's own end.
    // Calling _pick directly lets the test choose the letter case of the colour.
    QPointer<color_popover::ColorPopover> card = dialog->open_color_popover(row);
    card->_pick(QString::fromLatin1(same));
    EXPECT_EQ(changed.count(), 0) << same;
  }

  QTest::mouseClick(row->dot, Qt::LeftButton);
  QPointer<color_popover::ColorPopover> card = dialog->_color_popover;
  ASSERT_FALSE(card.isNull()) << "a click on the dot opens it";
  EXPECT_TRUE(card->isVisible());
  // Swatch 0 is ringed because it matches the row's colour, #4A9FFF; the click below on swatch 1
  // picks #F06292.
  EXPECT_TRUE(card->swatches[0]->ringed);
  QTest::mouseClick(card->swatches[1], Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), "g-home");
  EXPECT_EQ(changed.at(0).at(1).toMap(), (QVariantMap{{"color", "#F06292"}}));
  // One pick has to reach four places: the row's record, its dot and both chips. A missed one
  // would leave the row in two colours.
  EXPECT_EQ(row->genre->color, "#F06292");
  EXPECT_EQ(row->dot->colour, "#F06292");
  EXPECT_EQ(row->board_chip->colour, "#F06292");
  EXPECT_EQ(row->week_chip->colour, "#F06292");
  // Objects given to deleteLater go when their DeferredDelete event is handled, and processEvents
  // alone may leave it waiting. Sending those events here makes the null checks below dependable.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(card.isNull()) << "the picked card is gone";
  EXPECT_TRUE(dialog->_color_popover.isNull());

  QPointer<color_popover::ColorPopover> next = dialog->open_color_popover(row);
  EXPECT_TRUE(next->swatches[1]->ringed);
  EXPECT_FALSE(next->swatches[0]->ringed);
  // The key goes to whatever holds the focus, so this also needs the popover to have taken it when
  // it opened.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(next.isNull());
  EXPECT_EQ(changed.count(), 1) << "Escape sends nothing";
}

TEST_F(SettingsLists, ChipsReportAndTheHiddenIdsStaySorted) {
  SettingsOptions options = with_lists();
  // zz-gone has no row on the page. It must still be in the result after each click, so the sheet
  // may not rebuild the hidden ids from its rows alone.
  options.hidden_board_lists = std::set<std::string>{"zz-gone", "g-work"};
  options.week_excluded_lists = std::set<std::string>{"g-home"};
  const SettingsOptions given = options;
  auto dialog = open(options);
  list_row::ListRow* home = dialog->_list_rows[0];
  list_row::ListRow* work = dialog->_list_rows[1];
  // The sets name the exceptions, so a chip is checked when its list's id is absent: g-home is
  // shown on the board but left out of the week.
  EXPECT_TRUE(home->board_chip->isChecked());
  EXPECT_FALSE(home->week_chip->isChecked());
  EXPECT_FALSE(work->board_chip->isChecked());
  EXPECT_TRUE(work->week_chip->isChecked());
  EXPECT_EQ(dialog->hidden_board_lists(), (std::vector<std::string>{"g-work", "zz-gone"}));

  QSignalSpy board(dialog.get(), &SettingsDialog::board_visibility_changed);
  QSignalSpy week(dialog.get(), &SettingsDialog::week_count_changed);
  QTest::mouseClick(home->board_chip, Qt::LeftButton);
  // g-home is added and comes out first, in sorted order, not at the end where it was added last.
  EXPECT_EQ(dialog->hidden_board_lists(), (std::vector<std::string>{"g-home", "g-work", "zz-gone"}));
  QTest::mouseClick(home->board_chip, Qt::LeftButton);
  EXPECT_EQ(dialog->hidden_board_lists(), (std::vector<std::string>{"g-work", "zz-gone"}));
  ASSERT_EQ(board.count(), 2);
  // The flag is the chip's new state, so false means the list has just been hidden and true that
  // it is back.
  EXPECT_EQ(board.at(0), (QVariantList{"g-home", false}));
  EXPECT_EQ(board.at(1), (QVariantList{"g-home", true}));

  QTest::mouseClick(home->week_chip, Qt::LeftButton);
  QTest::mouseClick(work->week_chip, Qt::LeftButton);
  ASSERT_EQ(week.count(), 2);
  EXPECT_EQ(week.at(0), (QVariantList{"g-home", true}));
  EXPECT_EQ(week.at(1), (QVariantList{"g-work", false}));
  // It began as {g-home}: turning Home's chip on takes that id out, and turning Work's off puts
  // g-work in.
  EXPECT_EQ(dialog->_week_excluded, (std::set<std::string>{"g-work"}));
  EXPECT_EQ(options.hidden_board_lists, given.hidden_board_lists) << "the caller's sets are copies";
  EXPECT_EQ(options.week_excluded_lists, given.week_excluded_lists);
}

TEST_F(SettingsLists, RowsTakeTheirLookFromTheSheetAndFollowATheme) {
  auto dialog = open(with_lists());
  list_row::ListRow* row = dialog->_list_rows[1];
  // Fonts and colours from a style sheet are applied when a widget is polished, so they are read
  // after that has surely happened.
  row->ensurePolished();
  row->name->ensurePolished();
  // An own style sheet on any of these would override the sheet's and could keep old colours after
  // a theme change. The element type is spelled out because the pointers have different types and
  // a bare list could not deduce one.
  for (const QWidget* w : std::initializer_list<const QWidget*>{row, row->name, row->dot, row->board_chip})
    EXPECT_TRUE(w->styleSheet().isEmpty()) << w->metaObject()->className();
  EXPECT_EQ(row->name->font().pixelSize(), 14);
  EXPECT_EQ(row->name->font().weight(), QFont::DemiBold);
  EXPECT_EQ(row->name->palette().color(QPalette::Text), QColor(theme::colors().TEXT));

  // A theme picked behind the sheet: the window applies it, then the sheet restyles.
  theme::apply_theme(qApp, QStringLiteral("ember"));
  // Applying the theme comes first: refresh_look has to find the new tokens in place, and the
  // events are then run before anything is painted.
  dialog->refresh_look();
  QApplication::processEvents();
  list_row::ListChip* off = dialog->_list_rows[0]->board_chip;
  // Unchecked first, as the pixel read below is expected in the theme's line_strong: halfway along
  // the chip and one pixel below its top, with a tolerance of 12.
  off->setChecked(false);
  const QImage img = widget_test::paint(*off);
  EXPECT_TRUE(near_color(img.pixelColor(off->width() / 2, 1), QColor(theme::current_tokens().line_strong), 12));
  EXPECT_EQ(row->name->font().pixelSize(), 14);
}

// A list's name reached by Tab, which selects it whole: the ring round the bare field stands
// clear of its text and the selection's highlight, in a theme whose accent (the ring's and the
// highlight's) is near white too. Against the same field focused by a click with the same
// selection, no pixel the ring's line sets apart lies within 2 px of the field.
TEST_F(SettingsLists, ANamesRingStandsClearOfItsTextAndSelection) {
  for (const char* id : {"moonlight", "graphite"}) {
    SCOPED_TRACE(id);
    theme::apply_theme(qApp, QString::fromLatin1(id));
    auto dialog = open(with_lists());
    // An effect still fading would make the two grabs differ all over, and those pixels would be
    // taken for the ring.
    dialog->_pages->currentWidget()->setGraphicsEffect(nullptr);  // shown at rest, not fading in
    // A widget gets keyboard focus only in the active window, so without this neither grab would
    // show a focused field.
    QApplication::setActiveWindow(dialog.get());
    list_row::ListRow* row = dialog->_list_rows[1];
    QLineEdit* name = row->name;
    // The row as it shows on the sheet, whose background the ring's wash lies over.
    const auto seen = [&](Qt::FocusReason reason) {
      // Focus by Tab selects the text and focus by a click does not, so selectAll follows in both
      // cases. The selection is then the same in both grabs and cancels out.
      app_testing::focus_by_tab(name, reason);
      name->selectAll();
      QApplication::processEvents();
      return dialog->grab(QRect(row->mapTo(dialog.get(), QPoint()), row->size())).toImage();
    };
    const QImage ringed = seen(Qt::TabFocusReason);
    const QImage bare = seen(Qt::MouseFocusReason);
    const std::vector<QPoint> line = app_testing::points_apart(ringed, bare);
    // Also keeps the loop below from passing on nothing: with no ring drawn there would be no
    // points to test.
    EXPECT_GT(line.size(), 100u) << "the ring shows";
    // The field's rectangle grown by 2 px on each side. geometry() is relative to the field's
    // parent, while the grab begins at the row's corner, so the comparison relies on the field
    // sitting directly on the row and on one image pixel per widget pixel.
    const QRect near_text = name->geometry().adjusted(-2, -2, 2, 2);
    for (const QPoint& p : line) ASSERT_FALSE(near_text.contains(p)) << "a ring pixel at " << p.x() << "," << p.y();
  }
}

}  // namespace
