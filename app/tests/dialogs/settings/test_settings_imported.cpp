// Settings imported behind the open sheet: shown on its controls without a signal, each value
// read through its tidying reader, blocking put back as it was, the sheet restyled once after
// every control shows its value, and a later choice compared with the imported value.
#include <QDynamicPropertyChangeEvent>
#include <QFrame>

#include "look/theme.h"
#include "tests/dialogs/settings/settings_test_support.h"
#include "widgets/forms/round_combo.h"
#include "widgets/settings/key_recorder.h"
#include "widgets/switch.h"

namespace {

using settings_dialog::DeviceSettingsShown;
using settings_testing::emitted;
using settings_testing::SettingsDialog;
using settings_testing::SettingsOptions;
using settings_testing::spy_all;

// Adds nothing to its base: every test here opens its sheet through the inherited open(), then
// feeds it values with show_device_settings.
class SettingsImported : public settings_testing::SettingsSheet {};

// What the eight controls show, in the order the sheet sets them.
struct Shown {
  bool tahoe = false;
  // Empty when the sheet has no dock switch, which the comparison keeps apart from a switch that
  // is there and off.
  std::optional<bool> dock;
  bool notifications = false;
  bool compact_header = false;
  QString board_layout;
  QString home_view;
  QString search_keys;
  QString card_density;
  // Compares member by member, so a new field counts as soon as shown_on fills it. The `want`
  // values below are written by position, so the order of the fields matters too.
  bool operator==(const Shown&) const = default;
};

Shown shown_on(const SettingsDialog& d) {
  Shown s;
  s.tahoe = d.tahoe_switch->isChecked();
  if (d.dock_switch) s.dock = d.dock_switch->isChecked();
  s.notifications = d.notifications_switch->isChecked();
  s.compact_header = d.compact_header_switch->isChecked();
  s.board_layout = d.board_layout_combo->currentText();
  s.home_view = d.home_view_combo->currentText();
  s.search_keys = d.search_keys_edit->keys;
  s.card_density = d.card_density_combo->currentText();
  return s;
}

// The dock entry is null on a sheet opened without dock_rings, so a caller that dereferences each
// entry needs a sheet opened with it.
std::vector<QObject*> controls_of(const SettingsDialog& d) {
  return {d.tahoe_switch,       d.dock_switch,     d.notifications_switch, d.compact_header_switch,
          d.board_layout_combo, d.home_view_combo, d.search_keys_edit,     d.card_density_combo};
}

// Each value differs from its counterpart in OTHER ("list" against "adaptive", "Ctrl+K" against
// "Ctrl+J"), so importing OTHER has to move every control and a leaked signal would have a change
// to report.
SettingsOptions everything_on() {
  SettingsOptions o;
  o.tahoe_look = true;
  o.dock_rings = true;
  o.desktop_notifications = true;
  o.compact_header = true;
  o.board_layout = "list";
  o.card_density = "compact";
  o.home_view = "calendar";
  o.search_shortcut = "Ctrl+K";
  return o;
}

const DeviceSettingsShown OTHER = {.tahoe_look = false,
                                   .dock_rings = false,
                                   .desktop_notifications = false,
                                   .board_layout = "adaptive",
                                   .compact_header = false,
                                   .card_density = "relaxed",
                                   .home_view = "projects",
                                   .search_shortcut = "Ctrl+J"};

TEST_F(SettingsImported, BlockingIsPutBackAsItWasAndLaterChangesSpeak) {
  auto d = open(everything_on());
  // One switch and one combo are blocked beforehand. An import that simply unblocked everything at
  // its end would pass for the six free controls and fail for these two.
  d->tahoe_switch->blockSignals(true);
  d->card_density_combo->blockSignals(true);
  auto spies = spy_all(d.get());
  d->show_device_settings(OTHER);
  EXPECT_EQ(emitted(spies), 0);
  for (QObject* control : controls_of(*d)) {
    const bool blocked_before = control == d->tahoe_switch || control == d->card_density_combo;
    EXPECT_EQ(control->signalsBlocked(), blocked_before) << control->metaObject()->className();
  }
  // A control that was free speaks again at the user's next change.
  d->compact_header_switch->setChecked(true);
  // The import left this combo on "adaptive", so row 0 is a real change; choosing the row already
  // shown would emit nothing. With the switch turned on above, that makes two signals.
  d->board_layout_combo->setCurrentIndex(0);
  EXPECT_EQ(emitted(spies), 2);
}

TEST_F(SettingsImported, WithoutADockSwitchTheOtherSevenShowTheirValues) {
  SettingsOptions no_dock = everything_on();
  // OTHER still carries a dock value in this test, so the import has to pass over the missing
  // switch and go on to the rest.
  no_dock.dock_rings.reset();
  auto d = open(no_dock);
  ASSERT_EQ(d->dock_switch, nullptr);
  auto spies = spy_all(d.get());
  d->show_device_settings(OTHER);
  EXPECT_EQ(emitted(spies), 0);
  const Shown want{false, std::nullopt, false, false, "Adaptive grid", "Projects", "Ctrl+J", "Relaxed"};
  EXPECT_EQ(shown_on(*d), want);
}

TEST_F(SettingsImported, SwitchesTakeTheStateGivenEvenWhereItTurnsThemOff) {
  auto d = open(everything_on());
  DeviceSettingsShown off = OTHER;
  auto spies = spy_all(d.get());
  d->show_device_settings(off);
  EXPECT_EQ(emitted(spies), 0);
  for (ToggleSwitch* s : {d->tahoe_switch, d->dock_switch, d->notifications_switch, d->compact_header_switch})
    EXPECT_FALSE(s->isChecked());
  // The second import goes to the same sheet, from all off to all on, so both directions are
  // covered and neither may emit.
  off.tahoe_look = off.dock_rings = off.desktop_notifications = off.compact_header = true;
  d->show_device_settings(off);
  EXPECT_EQ(emitted(spies), 0);
  for (ToggleSwitch* s : {d->tahoe_switch, d->dock_switch, d->notifications_switch, d->compact_header_switch})
    EXPECT_TRUE(s->isChecked());
  // The remembered flag must follow the import as well, not just the switch the user sees.
  EXPECT_TRUE(d->_compact_header);
}

TEST_F(SettingsImported, EachValueIsReadThroughItsReader) {
  struct Case {
    std::string board_layout, home_view, card_density, search_shortcut;
    QString board_shown, home_shown, density_shown, keys_shown;
  };
  // Asked of prefs instead of written out, so the rows below hold if the default shortcut changes.
  const QString fallback_keys = QString::fromStdString(prefs::search_shortcut_default());
  // Padding and letter case are forgiven: " ADAPTIVE " shows as "Adaptive grid". Empty or unknown
  // words fall back, so "grid" gives "Board" and "dense" gives "Relaxed". A shortcut of two chords
  // falls back too, as does one holding a NUL; its explicit length of 7 keeps the NUL and the J,
  // where a plain literal would end at "Ctrl+".
  const std::vector<Case> cases = {
      {"list", "insights", "compact", "Ctrl+J", "List", "Insights", "Compact", "Ctrl+J"},
      {" ADAPTIVE ", " Insights ", " COMPACT ", "Ctrl+J", "Adaptive grid", "Insights", "Compact", "Ctrl+J"},
      {"", "", "", "", "Board", "All tasks", "Relaxed", fallback_keys},
      {"grid", "settings", "relaxed", "Ctrl+J, Ctrl+K", "Board", "All tasks", "Relaxed", fallback_keys},
      {"list", "imports", "dense", std::string("Ctrl+\0J", 7), "List", "Imports", "Relaxed", fallback_keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board_layout + " / " + c.home_view + " / " + c.card_density);
    // A fresh sheet for each case, opened away from the combos' fallbacks. If a bad value were
    // merely ignored, "Compact" would stay on show where "Relaxed" is expected.
    auto d = open(
        {.board_layout = "adaptive", .card_density = "compact", .home_view = "calendar", .search_shortcut = "Ctrl+K"});
    auto spies = spy_all(d.get());
    DeviceSettingsShown given = OTHER;
    given.board_layout = c.board_layout;
    given.home_view = c.home_view;
    given.card_density = c.card_density;
    given.search_shortcut = c.search_shortcut;
    d->show_device_settings(given);
    EXPECT_EQ(emitted(spies), 0);
    EXPECT_EQ(d->board_layout_combo->currentText(), c.board_shown);
    EXPECT_EQ(d->home_view_combo->currentText(), c.home_shown);
    EXPECT_EQ(d->card_density_combo->currentText(), c.density_shown);
    EXPECT_EQ(d->search_keys_edit->keys, c.keys_shown);
    // What the sheet remembers is what it shows.
    EXPECT_EQ(QString::fromStdString(d->_board_layout), d->board_layout_combo->currentData().toString());
    // The item data is the id behind the label, so an unknown word such as "settings" must be
    // remembered as the id of the row shown and not as it came in.
    EXPECT_EQ(QString::fromStdString(d->_home_view), d->home_view_combo->currentData().toString());
    EXPECT_EQ(QString::fromStdString(d->_card_density), d->card_density_combo->currentData().toString());
    EXPECT_EQ(QString::fromStdString(d->_search_shortcut), c.keys_shown);
  }
}

TEST_F(SettingsImported, AChoiceAfterAnImportIsComparedWithTheImportedValue) {
  struct Case {
    const char* name;
    RoundCombo* SettingsDialog::*combo;
    // Typed on the base class because taking the address of an inherited member through
    // SettingsDialog yields a pointer to the base's member.
    void (settings_dialog::SettingsDialogBase::*signal)(const QString&);
    std::function<void(DeviceSettingsShown&)> import;
    QString imported_shown;
    int picked;
    QString sent;
  };
  const std::vector<Case> cases = {
      {"board", &SettingsDialog::board_layout_combo, &SettingsDialog::board_layout_changed,
       [](DeviceSettingsShown& s) { s.board_layout = "list"; }, "List", 0, "board"},
      {"start page", &SettingsDialog::home_view_combo, &SettingsDialog::home_view_changed,
       [](DeviceSettingsShown& s) { s.home_view = "insights"; }, "Insights", 0, "all"},
      {"density", &SettingsDialog::card_density_combo, &SettingsDialog::card_density_changed,
       [](DeviceSettingsShown& s) { s.card_density = "compact"; }, "Compact", 0, "relaxed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = open();  // board, All tasks, relaxed
    // Member access binds tighter than `.*`, so c.combo is read first and then applied to the
    // dialog.
    RoundCombo* combo = (*d).*c.combo;
    // Read before the import moves the combo, so it is the row the sheet opened with.
    const int opened_at = combo->currentIndex();
    QSignalSpy sent(d.get(), c.signal);
    DeviceSettingsShown imported;
    c.import(imported);
    d->show_device_settings(imported);
    EXPECT_EQ(combo->currentText(), c.imported_shown);
    EXPECT_EQ(sent.count(), 0);
    // Back to what the sheet opened with: a change against the import, so it goes out.
    combo->setCurrentIndex(c.picked);
    // Guards the point of the test: the pick equals the opening value, so a sheet still comparing
    // with that value would see no change and send nothing.
    ASSERT_EQ(opened_at, c.picked);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toString(), c.sent);
  }
}

// Counts the times a group's look is set, and notes what the controls show at the first.
class LookWatch : public QObject {
 public:
  // Keeps a reference, so the dialog must outlive the watch; the test declares the dialog first
  // and the watch is destroyed before it.
  explicit LookWatch(const SettingsDialog& d) : dialog_(d) {}
  int restyles = 0;
  std::optional<Shown> first;
  // Qt sends this event from within setProperty, so the controls are read at the very moment a
  // group is restyled. Returning false lets the event go on to the frame.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "look") {
      ++restyles;
      if (!first) first = shown_on(dialog_);
    }
    return false;
  }

 private:
  const SettingsDialog& dialog_;
};

TEST_F(SettingsImported, TheSheetRestylesOnceAfterEveryControlShowsItsValue) {
  // Starts from the other look, because setting a property to the value it already has sends no
  // event and the watch would count nothing.
  theme::set_tahoe(false);
  auto d = open({.dock_rings = true});
  const auto groups = d->findChildren<QFrame*>(QStringLiteral("settingsGroup"));
  // Without this, a sheet with no group of that name would leave the loops below with nothing to
  // check.
  ASSERT_GE(groups.size(), 5);
  LookWatch watch(*d);
  for (QFrame* group : groups) group->installEventFilter(&watch);
  // The window switched the look before it shows the imported values.
  theme::set_tahoe(true);
  DeviceSettingsShown imported = OTHER;
  imported.tahoe_look = true;
  d->show_device_settings(imported);
  const Shown want{true, false, false, false, "Adaptive grid", "Projects", "Ctrl+J", "Relaxed"};
  EXPECT_EQ(shown_on(*d), want);
  // One watch serves all the groups, so the count is their sum: five groups restyled once give 5,
  // restyled twice 10.
  EXPECT_EQ(watch.restyles, static_cast<int>(groups.size()));
  ASSERT_TRUE(watch.first.has_value());
  // Had the sheet restyled part way through, the first snapshot would still hold old values for
  // the controls set later.
  EXPECT_EQ(*watch.first, want);
  for (QFrame* group : groups) EXPECT_EQ(group->property("look").toString(), "tahoe");
}

}  // namespace
