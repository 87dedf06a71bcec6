// The Settings sheet: what it opens with, the tabs under their pill, the rows, the Appearance
// page's signals and the rest of a pressed update check.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include "dialogs/settings/settings_dialog.h"
#include "look/theme.h"
#include "tests/dialogs/settings/settings_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/tab_focus.h"
#include "widgets/forms/round_combo.h"
#include "widgets/press_cooldown.h"
#include "widgets/settings/theme_tile.h"
#include "widgets/switch.h"
#include "widgets/sync_tag.h"

namespace {

using settings_dialog::SettingsDialog;
using settings_dialog::SettingsOptions;
using settings_testing::emitted;
using settings_testing::SettingsSheet;
using settings_testing::spy_all;

// Follows the order of _tab_buttons, so a comparison covers the order of the tabs as well as their
// names. The text is raw: Qt reads a single ampersand in a button as a shortcut mark, hence the
// doubled one in "Tasks && lists".
QStringList tab_texts(const SettingsDialog& dialog) {
  QStringList texts;
  for (const auto& [key, button] : dialog._tab_buttons) texts << button->text();
  return texts;
}

TEST_F(SettingsSheet, OpensOnGeneralWithTidiedValuesAndEmitsNothing) {
  app_testing::RecordingCloud cloud;
  struct Case {
    SettingsOptions options;
    QStringList tabs;
  };
  // Values in need of tidying: spaces and capitals around known words, a home view that is not on
  // offer, and an hour with one digit. The checks on tidy further down give what each one becomes.
  SettingsOptions odd;
  odd.board_layout = " ADAPTIVE ";
  odd.card_density = "COMPACT";
  odd.home_view = "settings";
  odd.week_start = "MON@7";
  odd.dock_rings = true;
  odd.show_stats_bar = false;
  SettingsOptions with_cloud;
  with_cloud.cloud = &cloud;
  // Expected to come out as "sun@09": where "MON@7" is only padded to "mon@07", this value is
  // replaced whole, its day included.
  with_cloud.week_start = "mon@5";
  const std::vector<Case> cases = {
      {{}, {"General", "Appearance", "Tasks && lists"}},
      {odd, {"General", "Appearance", "Tasks && lists"}},
      {with_cloud, {"General", "Appearance", "Tasks && lists", "Account"}},
  };
  for (const Case& c : cases) {
    auto dialog = open(c.options);
    EXPECT_EQ(tab_texts(*dialog), c.tabs);
    EXPECT_EQ(dialog->current_tab(), settings_dialog::GENERAL);
    EXPECT_GE(dialog->minimumWidth(), 560);
    EXPECT_GE(dialog->minimumHeight(), 440);
    // Shown, switched about and closed: still nothing, since no user changed anything.
    auto spies = spy_all(dialog.get());
    // The spies were attached once the sheet was built, so the count covers showing it, changing
    // tab, the events that follow and closing it.
    dialog->show();
    dialog->show_tab(settings_dialog::APPEARANCE);
    QApplication::processEvents();
    dialog->reject();
    EXPECT_EQ(emitted(spies), 0);
  }
  // The sheet is a temporary that lives to the end of the full expression, so it still exists
  // while the spies are made and counted. The button test on the General page expects the same 27,
  // so both change together.
  EXPECT_EQ(spy_all(open().get()).size(), 27u);
  auto tidy = open(odd);
  EXPECT_EQ(tidy->_board_layout, "adaptive");
  EXPECT_EQ(tidy->_card_density, "compact");
  // An unknown home view falls back to "all" and is not kept as given.
  EXPECT_EQ(tidy->_home_view, "all");
  EXPECT_EQ(tidy->_week_start, "mon@07");
  EXPECT_EQ(open(with_cloud)->_week_start, "sun@09");
  EXPECT_EQ(tidy->_search_shortcut, prefs::search_shortcut_default());
}

TEST_F(SettingsSheet, TheGeneralTabSaysWhatEachButtonOpens) {
  auto dialog = open();
  // Written out by hand, so a new version number has to be entered here as well as in the General
  // page's layout test.
  EXPECT_EQ(dialog->version_label->text(), "Version 1.7.6");
  EXPECT_EQ(dialog->notes_button->text(), "What\u2019s new");
  // Each data button opens a file dialog or a question first: an ellipsis says so.
  for (QPushButton* b : {dialog->export_button, dialog->export_readable_button, dialog->export_settings_button})
    EXPECT_EQ(b->text(), "Export\u2026");
  for (QPushButton* b : {dialog->import_button, dialog->import_settings_button}) EXPECT_EQ(b->text(), "Import\u2026");
  EXPECT_EQ(dialog->reveal_button->text(), "Show");
}

TEST_F(SettingsSheet, SizesToTheScreenAndNeverBelowItsMinimum) {
  // The first number is the screen's height, the second the sheet's minimum. The expected heights
  // fit the screen less 120, held between the minimum and 600: 650 gives 530, 1000 would give 880
  // and stops at 600, 500 would give 380 and is raised to 440. With no screen height the result is
  // 600, and the width stays 640 throughout.
  EXPECT_EQ(settings_dialog::size_for_screen(1000, 440), QSize(640, 600));
  EXPECT_EQ(settings_dialog::size_for_screen(650, 440), QSize(640, 530));
  EXPECT_EQ(settings_dialog::size_for_screen(std::nullopt, 440), QSize(640, 600));
  EXPECT_EQ(settings_dialog::size_for_screen(500, 440), QSize(640, 440));
}

TEST_F(SettingsSheet, LookAndDockFollowWhatTheyAreGiven) {
  for (bool on : {true, false}) {
    // The look is global state read as the sheet opens, so it has to be set before open().
    theme::set_tahoe(on);
    EXPECT_EQ(open()->tahoe_switch->isChecked(), on);
  }
  theme::set_tahoe(false);
  auto none = open();
  EXPECT_EQ(none->dock_switch, nullptr);
  EXPECT_EQ(none->findChildren<ToggleSwitch*>().size(), 4u);  // tahoe, summary, header, reminders
  // Whether the option holds a value decides if the switch exists, not which value it holds: false
  // still brings the switch, while the unset option above leaves a null pointer.
  SettingsOptions dock;
  dock.dock_rings = false;
  EXPECT_NE(open(dock)->dock_switch, nullptr);
}

TEST_F(SettingsSheet, TabsSlideThePillAndFadeOnlyOnAChange) {
  auto dialog = open();
  dialog->show();
  // Geometry is only worth comparing once the window is really on screen and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QApplication::processEvents();
  QPushButton* general = dialog->_tab_buttons[0].second;
  // The pill must have come to rest on General first, or a slide left over from opening could be
  // taken for one started by the click below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->_tab_pill->geometry() == general->geometry(); }));

  // General is already the current tab, so this click must start neither a slide nor a fade.
  general->click();
  EXPECT_TRUE(dialog->_pill_anim.isNull());
  EXPECT_FALSE(dialog->_pages->currentWidget()->graphicsEffect());

  dialog->_tab_buttons[1].second->click();
  EXPECT_EQ(dialog->current_tab(), settings_dialog::APPEARANCE);
  // An assert, because the next lines read through the pointer, which is null when no slide is
  // running.
  ASSERT_FALSE(dialog->_pill_anim.isNull());
  EXPECT_EQ(dialog->_pill_anim->duration(), 240);
  EXPECT_EQ(dialog->_pill_anim->easingCurve().type(), QEasingCurve::OutCubic);
  EXPECT_TRUE(dialog->_pages->currentWidget()->graphicsEffect());

  // 60 ms into a slide of 240 ms leaves the pill between two tabs, which is the state the next
  // click has to cope with.
  QTest::qWait(60);
  const QRect mid = dialog->_tab_pill->geometry();
  // No events run between reading mid and this click, so the pill cannot move in between. The new
  // slide must start from exactly that rectangle and not jump to the second tab first.
  dialog->_tab_buttons[2].second->click();
  ASSERT_FALSE(dialog->_pill_anim.isNull());
  EXPECT_EQ(dialog->_pill_anim->startValue().toRect(), mid);
  EXPECT_EQ(dialog->_pill_anim->endValue().toRect(), dialog->_tab_buttons[2].second->geometry());

  // An unknown key is ignored. The third tab was current, so LISTS is the tab that stays.
  dialog->show_tab(QStringLiteral("nope"));
  EXPECT_EQ(dialog->current_tab(), settings_dialog::LISTS);
}

TEST_F(SettingsSheet, GroupsPutOneHairlineBetweenRows) {
  auto dialog = open();
  for (int rows : {1, 3}) {
    std::vector<QWidget*> made;
    for (int i = 0; i < rows; ++i) made.push_back(SettingsDialog::_row(QStringLiteral("Row")));
    // Rows placed in the group become its children, so deleting the group deletes them too. One
    // row gives no rule and three rows give two, so there is none above the first or below the
    // last.
    std::unique_ptr<QFrame> group(dialog->_group(made));
    EXPECT_EQ(group->findChildren<QFrame*>(QStringLiteral("settingsRule")).size(), static_cast<size_t>(rows - 1));
  }
  // A subtitle that is given but empty still makes the note label, so a row can start without
  // words and have them filled in later.
  std::unique_ptr<QWidget> noted(SettingsDialog::_row(QStringLiteral("T"), nullptr, {.subtitle = QString()}));
  EXPECT_EQ(noted->findChildren<QLabel*>(QStringLiteral("settingsNote")).size(), 1u);
  std::unique_ptr<QWidget> bare(SettingsDialog::_row(QStringLiteral("T"), nullptr, {.preview = QStringLiteral("nope")}));
  // An unknown preview name adds nothing to the row, not even an empty place: its layout holds a
  // single item.
  EXPECT_EQ(bare->layout()->count(), 1);
}

TEST_F(SettingsSheet, ThemeGridAndPicking) {
  // A copy with an account service: what follows the account wears its tag.
  const app_testing::ScopedAnswers with_sync({.account_service = true});
  auto dialog = open({.theme_id = "dusk"});
  // Climbs from a tile to the widget that holds it and takes the second item of that widget's
  // layout as the grid. Anything put in above the grid moves that index and trips the assert
  // below.
  auto* grid = qobject_cast<QGridLayout*>(dialog->_theme_buttons.at("moonlight")->parentWidget()->layout()->itemAt(1)->layout());
  ASSERT_NE(grid, nullptr);
  // The point carries the row as x and the column as y, so QPoint(3, 3) is row 3, column 3, both
  // counted from 0.
  auto cell = [&](const QString& id) {
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(dialog->_theme_buttons.at(id)), &row, &col, &rs, &cs);
    return QPoint(row, col);
  };
  EXPECT_EQ(cell("moonlight"), QPoint(0, 0));
  EXPECT_EQ(cell("dusk"), QPoint(3, 3));
  EXPECT_EQ(grid->rowMinimumHeight(1), 4);
  for (const auto& [id, tile] : dialog->_theme_buttons) EXPECT_EQ(tile->isChecked(), id == "dusk") << id.toStdString();
  // An unknown theme leaves every tile unchecked, with no fallback to a default tile.
  auto unknown = open({.theme_id = "nope"});
  for (const auto& [id, tile] : unknown->_theme_buttons) EXPECT_FALSE(tile->isChecked());

  // The window applies the theme in a direct receiver; the sheet's own parts restyle after it.
  auto* tag = dialog->findChild<SyncTag*>();
  ASSERT_NE(tag, nullptr);
  QStringList order;
  // A lambda connected without a context object runs directly inside the emit. It notes the tag's
  // style before it applies the theme, which shows what the sheet looked like at the moment the
  // window was told.
  QObject::connect(dialog.get(), &SettingsDialog::theme_changed, [&](const QString& id) {
    order << id << tag->styleSheet();
    theme::apply_theme(qApp, id);
  });
  const QString before = tag->styleSheet();
  // Dusk is already the checked tile, yet the press still counts. Opening the sheet with that id
  // did not apply the theme, so the tag's style changes only now.
  dialog->_theme_buttons.at("dusk")->click();
  const QString after = tag->styleSheet();
  EXPECT_NE(after, before);
  EXPECT_TRUE(after.contains(QColor(theme::current_tokens().accent).name()));
  dialog->_theme_buttons.at("dusk")->click();
  // Each press adds the id and the style seen during the emit. The first sees the old style, so
  // the tag is restyled after the signal; the second sees the style the first press left behind.
  EXPECT_EQ(order, (QStringList{"dusk", before, "dusk", after}));
  EXPECT_TRUE(dialog->_theme_buttons.at("dusk")->isChecked());
}

TEST_F(SettingsSheet, ChromeComesFromTheWindowsSheetAndGroupsFollowTheLook) {
  auto dialog = open();
  dialog->show();
  QApplication::processEvents();
  // No sheet of its own, so a theme change restyles its widgets once, with the window's.
  EXPECT_TRUE(dialog->styleSheet().isEmpty());
  auto* note = dialog->findChild<QLabel*>(QStringLiteral("settingsNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->font().pixelSize(), 12);
  EXPECT_EQ(note->palette().color(QPalette::WindowText), QColor(theme::current_tokens().text_muted));
  // Scoped to the sheet: a label of the same name elsewhere keeps the window's plain look.
  QLabel stray(&window);
  stray.setObjectName(QStringLiteral("settingsNote"));
  // Style sheet fonts are resolved when a widget is polished, and this label is not shown, so
  // without this call the size read below would prove nothing.
  stray.ensurePolished();
  EXPECT_NE(stray.font().pixelSize(), 12);

  const auto groups = dialog->findChildren<QFrame*>(QStringLiteral("settingsGroup"));
  ASSERT_FALSE(groups.empty());
  // Gathers the look of every group without repeats, so a list of one entry means that all of them
  // agree.
  const auto looks = [&] {
    QStringList seen;
    for (QFrame* group : groups) seen << group->property("look").toString();
    seen.removeDuplicates();
    return seen;
  };
  EXPECT_EQ(looks(), QStringList{"minimal"});
  theme::set_tahoe(true);
  // Setting the look changes only the global state. The groups of an open sheet take it up through
  // this call, so the two go together, in this order.
  dialog->refresh_look();
  EXPECT_EQ(looks(), QStringList{"tahoe"});
  // The Tahoe rule's gradient reaches the group's own style.
  QPixmap tahoe_face(groups.front()->size());
  groups.front()->render(&tahoe_face);
  theme::set_tahoe(false);
  dialog->refresh_look();
  QPixmap minimal_face(groups.front()->size());
  groups.front()->render(&minimal_face);
  // Compares painted pixels, since the property could change while the style drawn from it stayed
  // the same.
  EXPECT_NE(tahoe_face.toImage(), minimal_face.toImage());
}

TEST_F(SettingsSheet, SummaryOffHidesTheCompactHeaderAfterTellingTheWindow) {
  auto dialog = open();
  dialog->show();
  QWidget* row = dialog->compact_header_row;
  QLayout* group = row->parentWidget()->layout();
  // Rows and hairlines alternate in the group's layout, so the neighbours of a row at either index
  // are rules. This needs the row to be neither first nor last.
  QWidget* rule_above = group->itemAt(group->indexOf(row) - 1)->widget();
  QWidget* rule_below = group->itemAt(group->indexOf(row) + 1)->widget();
  bool row_seen_when_told = false;
  // Runs inside the emit, so it records whether the row was still in place when the window heard
  // of the change. Hiding the row before emitting would leave the flag false.
  QObject::connect(dialog.get(), &SettingsDialog::stats_bar_changed, [&] { row_seen_when_told = !row->isHidden(); });
  dialog->stats_switch->setChecked(false);
  EXPECT_TRUE(row_seen_when_told);
  EXPECT_TRUE(row->isHidden());
  // The row takes only the rule above it along. Hiding both would leave its neighbours with no
  // line between them, and hiding neither would leave two.
  EXPECT_TRUE(rule_above->isHidden());
  EXPECT_FALSE(rule_below->isHidden());
  dialog->stats_switch->setChecked(true);
  EXPECT_FALSE(row->isHidden() || rule_above->isHidden());
}

TEST_F(SettingsSheet, DropdownsEmitOnlyANewValueAndSearchKeysAlways) {
  auto dialog = open({.board_layout = "list"});
  QSignalSpy layouts(dialog.get(), &SettingsDialog::board_layout_changed);
  QSignalSpy keys(dialog.get(), &SettingsDialog::search_shortcut_changed);
  // Index 2 is "list", the layout the sheet was opened with, so choosing it again must stay
  // silent.
  dialog->_on_board_layout(2);
  EXPECT_EQ(layouts.count(), 0);
  dialog->board_layout_combo->setCurrentIndex(0);
  ASSERT_EQ(layouts.count(), 1);
  EXPECT_EQ(layouts[0][0].toString(), "board");
  // Unlike the dropdowns, this emits even though the kept shortcut does not change. The signal
  // carries the empty text as it came, while the sheet itself holds the default.
  dialog->_on_search_keys(QString());
  ASSERT_EQ(keys.count(), 1);
  EXPECT_EQ(keys[0][0].toString(), "");
  EXPECT_EQ(dialog->_search_shortcut, prefs::search_shortcut_default());
}

TEST_F(SettingsSheet, UpdateCheckRestsAcrossAReopenAndDeviceSettingsAreQuiet) {
  auto now = std::chrono::steady_clock::now();
  press_cooldown::_reset();
  // The clock reads now by reference, so time stands still until the test moves it and the wait
  // can be checked to the second.
  press_cooldown::_set_clock([&] { return now; });
  {
    auto dialog = open();
    QSignalSpy asked(dialog.get(), &SettingsDialog::check_updates_requested);
    // The sheet is destroyed at the end of this block, so the rest seen on the next one must be
    // kept outside the sheet, in press_cooldown.
    dialog->updates_button->click();
    EXPECT_EQ(asked.count(), 1);
  }
  auto reopened = open();
  EXPECT_EQ(reopened->updates_button->text(), "Check again in 30s");
  EXPECT_FALSE(reopened->updates_button->isEnabled());
  now += std::chrono::seconds(30);
  // Moving the fake clock sets off no timer, so the button is brought up to date by hand.
  reopened->_refresh_cooldowns();
  EXPECT_TRUE(reopened->updates_button->isEnabled());
  EXPECT_EQ(reopened->updates_button->text(), "Check for updates");
  // The clock holds a reference to a local variable, so it has to be taken out before the test
  // ends.
  press_cooldown::_set_clock({});
  press_cooldown::_reset();

  auto spies = spy_all(reopened.get());
  // Sets the controls from given values, which is not a user's change, so no signal may go out
  // although the switch and the dropdowns move. The values are tidied here too: "ADAPTIVE" selects
  // "adaptive".
  reopened->show_device_settings({.tahoe_look = true, .board_layout = "ADAPTIVE", .card_density = "compact",
                                  .home_view = "calendar", .search_shortcut = "Ctrl+J"});
  EXPECT_EQ(emitted(spies), 0);
  EXPECT_TRUE(reopened->tahoe_switch->isChecked());
  EXPECT_EQ(reopened->board_layout_combo->currentData().toString(), "adaptive");
  EXPECT_EQ(reopened->home_view_combo->currentData().toString(), "calendar");
  EXPECT_EQ(reopened->card_density_combo->currentIndex(), 1);
}

}  // namespace

// By keyboard alone: every stop on the General and Tasks & lists pages shows where the keyboard
// is (none is a stop that shows nothing), and the sheet's buttons wear the accent ring round
// their whole shape, Done's inside its accent fill.
TEST_F(SettingsSheet, EveryTabStopShowsWhereTheKeyboardIs) {
  auto dialog = open();
  dialog->show();
  // Keyboard focus is only given in the active window, so the Tab walk below depends on this and
  // on the wait that follows.
  QApplication::setActiveWindow(dialog.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QPushButton* done = nullptr;
  // Done is looked up by its text, so rewording the button ends the test at the assert below.
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Done")) done = button;
  ASSERT_NE(done, nullptr);
  for (QPushButton* button :
       {dialog->notes_button, dialog->shortcuts_button, dialog->setup_again_button, dialog->export_button, done}) {
    SCOPED_TRACE(button->text().toStdString());
    app_testing::focus_by_tab(button);
    EXPECT_TRUE(app_testing::wears_ring(button, theme::current_tokens()));
  }
  for (const QString& page : {settings_dialog::GENERAL, settings_dialog::LISTS}) {
    SCOPED_TRACE(page.toStdString());
    dialog->show_tab(page);
    // A page fading in would look the same with the focus and without.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->_pages->currentWidget()->graphicsEffect(); }));
    // Both walks begin from Done, which lies outside the pages, so the starting point does not
    // depend on which page is showing.
    app_testing::focus_by_tab(done);
    const app_testing::TabRoad road = app_testing::tab_road(60);
    EXPECT_TRUE(road.unmarked.isEmpty()) << road.unmarked.join(", ").toStdString();
  }
}
