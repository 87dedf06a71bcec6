// The update panel's screens, its progress and status steps, the buttons' reports and the
// keyboard it keeps and hands back.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <functional>

#include "tests/widgets/update/update_panel_test_support.h"
#include "tests/widgets/update/update_rings_test_access.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_panel_host.h"
#include "widgets/update/update_rings.h"

namespace {

using namespace update_panel;
using namespace update_panel_test;
using RingsAccess = update_parts::UpdateRingsTestAccess;

// Spin is checked as live() being true, Stall as a dim of 0.42, and Rest as neither: not live, at
// a dim of 1.0.
enum class Rings { Rest, Spin, Stall };

// One row of the screen table. The rows fill it by position, so moving or adding a field means
// changing every row with it. show is a std::function because two rows capture the failure text
// from the test around them.
struct ScreenCase {
  const char* name;
  std::function<void(UpdatePanel&)> show;
  QString mode;
  bool critical;
  // An empty sub, lead or status is an expectation too: that label must hold no text and be
  // hidden.
  QString eyebrow, title, sub, lead, status;
  QStringList keys;
  QString primary;  // the default button's key; empty: none, and the panel holds the keyboard
  QString focus;    // the key of the button with the keyboard; empty: the panel
  Rings rings;
  bool percent;
  // The value the panel's warmth is heading for, read through Access::warm_to: 1.0 for offers and
  // progress, 0.55 when blocked, 0.0 after a failure.
  double warmth;
};

class UpdatePanelScreens : public PanelTest {};

TEST_F(UpdatePanelScreens, EveryScreenShowsItsTextsButtonsRingsAndKeyboard) {
  const QString failure = QStringLiteral("The download didn’t finish (timed out).");
  // The panel appends the hint to the caller's message itself, so the rows pass the bare failure
  // text and expect this joined one.
  const QString hinted = failure + INSTALLER_HINT;
  const ScreenCase cases[] = {
      {"offer install", [](UpdatePanel& p) { p.show_offer(info(), true); }, OFFER, false, "Orvane 1.8.0",
       "Update available", OFFER_LINE, "", "", {SKIP, LATER, INSTALL}, INSTALL, INSTALL, Rings::Rest, false, 1.0},
      {"offer download", [](UpdatePanel& p) { p.show_offer(info(), false); }, OFFER, false, "Orvane 1.8.0",
       "Update available", OFFER_LINE, "", "", {SKIP, LATER, DOWNLOAD}, DOWNLOAD, DOWNLOAD, Rings::Rest, false, 1.0},
      {"progress", [](UpdatePanel& p) { p.show_progress(info(), false); }, PROGRESS, false, "Orvane 1.8.0",
       "Updating Orvane", PROGRESS_LINE, "", CONNECTING, {CANCEL}, "", CANCEL, Rings::Spin, true, 1.0},
      {"progress critical", [](UpdatePanel& p) { p.show_progress(info(), true); }, PROGRESS, true, "Orvane 1.8.0",
       "Updating Orvane", "", CRITICAL_MESSAGE, CONNECTING, {}, "", "", Rings::Spin, true, 1.0},
      {"failure", [&](UpdatePanel& p) { p.show_failure(info(), failure, false); }, FAILED, false, "Orvane 1.8.0",
       TITLE_FAILED, "", "", hinted, {LATER, INSTALLER}, INSTALLER, INSTALLER, Rings::Stall, false, 0.0},
      {"failure critical", [&](UpdatePanel& p) { p.show_failure(info(), failure, true); }, FAILED, true, "Orvane 1.8.0",
       TITLE_FAILED, "", CRITICAL_MESSAGE, hinted, {QUIT, INSTALLER, RETRY}, RETRY, RETRY, Rings::Stall, false, 0.0},
      {"blocked", [](UpdatePanel& p) { p.show_blocked(info()); }, BLOCKED, true, "Orvane 1.8.0", "Updating Orvane", "",
       CRITICAL_MESSAGE, BLOCKED_STATUS, {QUIT, INSTALLER}, INSTALLER, INSTALLER, Rings::Rest, false, 0.55},
  };
  for (const ScreenCase& c : cases) {
    // A new panel for each row, so no text, button or ring state left by the row before can
    // satisfy a check.
    make(false);
    c.show(*panel_);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(panel_->isVisible());
    EXPECT_EQ(panel_->mode(), c.mode);
    EXPECT_EQ(panel_->critical(), c.critical);
    EXPECT_EQ(panel_->eyebrow()->text(), c.eyebrow);
    EXPECT_EQ(panel_->heading()->text(), c.title);
    EXPECT_EQ(panel_->sub()->text(), c.sub);
    EXPECT_EQ(panel_->sub()->isVisible(), !c.sub.isEmpty());
    EXPECT_EQ(panel_->lead()->text(), c.lead);
    EXPECT_EQ(panel_->lead()->isVisible(), !c.lead.isEmpty());
    EXPECT_EQ(panel_->status_line()->text(), c.status);
    EXPECT_EQ(panel_->status_line()->isVisible(), !c.status.isEmpty());
    EXPECT_EQ(panel_->button_keys(), c.keys);
    for (const QString& key : c.keys) {
      QPushButton* b = panel_->button(key);
      // Guards the uses of b below. A missing button ends the whole test here, so the rows after
      // it are not run.
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->isDefault(), key == c.primary) << key.toStdString();
      // The object name and the default flag must pick out the same button. Where c.primary is
      // empty it equals no key, so no button may have either.
      EXPECT_EQ(b->objectName() == "primary", key == c.primary) << key.toStdString();
      EXPECT_GE(b->minimumHeight(), 38);
    }
    // The cast gives both branches one type, since neither an UpdatePanel pointer nor a
    // QPushButton pointer converts to the other.
    EXPECT_EQ(QApplication::focusWidget(), c.focus.isEmpty() ? static_cast<QWidget*>(panel_) : panel_->button(c.focus));
    const auto* rings = panel_->progress();
    EXPECT_EQ(rings->live(), c.rings == Rings::Spin);
    // Only a stalled screen dims its rings; resting and spinning rings both stay at full strength.
    EXPECT_DOUBLE_EQ(RingsAccess::dim(*rings), c.rings == Rings::Stall ? 0.42 : 1.0);
    EXPECT_EQ(rings->show_percent(), c.percent);
    EXPECT_DOUBLE_EQ(Access::warm_to(*panel_), c.warmth);
    // These screens do not come from the store table, so no store key may be recorded.
    EXPECT_EQ(panel_->store_screen(), QString());
    EXPECT_EQ(panel_->version(), "1.8.0");
  }
}

// Texts and buttons are expected straight from STORE_SCREENS, so a new entry is covered as soon as
// it is added. The ring and warmth expectations go by key names written out below, and a new entry
// that spins or has failed must be added there.
TEST_F(UpdatePanelScreens, EveryStoreScreenFollowsItsTableEntry) {
  for (const auto& [key, entry] : STORE_SCREENS) {
    make(false);
    SCOPED_TRACE(key.toStdString());
    panel_->show_store(key, QStringLiteral("2.0.1"));
    EXPECT_EQ(panel_->mode(), STORE);
    EXPECT_EQ(panel_->store_screen(), key);
    EXPECT_EQ(panel_->critical(), entry.critical);
    EXPECT_EQ(panel_->eyebrow()->text(), "Orvane 2.0.1");
    EXPECT_EQ(panel_->heading()->text(), entry.heading);
    // The entry's one sentence goes to the lead label on a store-critical screen and to the sub
    // label on the others; the label not used must be hidden.
    const bool as_lead = is_store_critical(key);
    EXPECT_EQ((as_lead ? panel_->lead() : panel_->sub())->text(), entry.sub);
    EXPECT_TRUE((as_lead ? panel_->lead() : panel_->sub())->isVisible());
    EXPECT_FALSE((as_lead ? panel_->sub() : panel_->lead())->isVisible());
    EXPECT_EQ(panel_->status_line()->text(), entry.status);
    EXPECT_EQ(Access::step(*panel_), entry.status);
    QStringList keys;
    QString primary;
    // A row entry is a variant. get_if returns null for an entry that is not a button, so such
    // entries add no key.
    for (const RowEntry& e : entry.buttons)
      if (const auto* b = std::get_if<ButtonEntry>(&e)) {
        keys << b->key;
        if (b->primary) primary = b->key;
      }
    EXPECT_EQ(panel_->button_keys(), keys);
    // With no primary button in the entry, the panel itself must hold the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), primary.isEmpty() ? static_cast<QWidget*>(panel_) : panel_->button(primary));
    const bool failed = key == "failed" || key == "critical_failed";
    const bool spins = key == "installing" || key == "critical";
    EXPECT_EQ(panel_->progress()->live(), spins);
    EXPECT_DOUBLE_EQ(RingsAccess::dim(*panel_->progress()), failed ? 0.42 : 1.0);
    // The percentage matters only while the rings spin: "critical" shows it and "installing" does
    // not.
    if (spins) {
      EXPECT_EQ(panel_->progress()->show_percent(), key == "critical");
    }
    EXPECT_DOUBLE_EQ(Access::warm_to(*panel_), failed ? 0.0 : 1.0);
  }
  // Called without a version, the eyebrow is the bare name, with no trailing space.
  make(false);
  panel_->show_store(QStringLiteral("installed"));
  EXPECT_EQ(panel_->eyebrow()->text(), "Orvane");
}

// The lookup has to fail before any state is touched. The offer's mode, version, eyebrow and
// buttons must all survive, so the 9.9 passed here may show up nowhere.
TEST_F(UpdatePanelScreens, AnUnknownStoreScreenThrowsAndChangesNothing) {
  panel_->show_offer(info(), true);
  EXPECT_THROW(panel_->show_store(QStringLiteral("nope"), QStringLiteral("9.9")), std::out_of_range);
  EXPECT_EQ(panel_->mode(), OFFER);
  EXPECT_EQ(panel_->store_screen(), QString());
  EXPECT_EQ(panel_->version(), "1.8.0");
  EXPECT_EQ(panel_->eyebrow()->text(), "Orvane 1.8.0");
  EXPECT_EQ(panel_->button_keys(), (QStringList{SKIP, LATER, INSTALL}));
}

TEST_F(UpdatePanelScreens, MarkupInAVersionOrMessageIsShownAsText) {
  const std::string hostile = "<b>1.8</b><img src=x>";
  // The same markup goes in through both routes, the version and the failure message.
  panel_->show_failure(info(hostile), QString::fromStdString(hostile), false);
  EXPECT_EQ(panel_->eyebrow()->text(), QString::fromStdString("Orvane " + hostile));
  // QLabel's default AutoText format renders text that looks like markup, so each label has to be
  // set to PlainText explicitly.
  for (const QLabel* label : panel_->labels()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  for (const QLabel* label : panel_->status_line()->labels()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(UpdatePanelScreens, ASecondScreenOnAShownPanelPlaysNoArrival) {
  panel_->show_offer(info(), true);
  ASSERT_NE(Access::arrival(*panel_), nullptr);
  // Moves the arrival away from its start, so that a restart by the next screen would show as a
  // different value.
  Access::arrival(*panel_)->setCurrentTime(400);
  const double at = Access::arrive(*panel_);
  panel_->show_progress(info(), false);
  EXPECT_DOUBLE_EQ(Access::arrive(*panel_), at);
  EXPECT_EQ(QApplication::focusWidget(), panel_->button(CANCEL));
}

TEST_F(UpdatePanelScreens, ProgressMovesTheRingsAndTheStepLine) {
  // The input is clamped to 0 to 100 and then cut down to a whole number: 150 gives 100, -5 gives
  // 0 and 99.9 gives 99, which is still verifying. The 1e300 row needs the clamp to come first,
  // because converting a double that does not fit an int is undefined.
  const struct {
    double percent;
    int rings;
    QString status;
  } steps[] = {{0, 0, CONNECTING},  {1, 1, DOWNLOADING},   {99, 99, VERIFYING}, {100, 100, VERIFIED},
               {150, 100, VERIFIED}, {-5, 0, CONNECTING}, {99.9, 99, VERIFYING}, {1e300, 100, VERIFIED}};
  for (const auto& s : steps) {
    // Each step needs its own panel, as one that has reached 100 ignores lower values.
    make(false);
    panel_->show_progress(info(), false);
    panel_->set_progress(s.percent);
    EXPECT_EQ(panel_->progress()->percent(), s.rings) << s.percent;
    EXPECT_EQ(panel_->status_line()->text(), s.status) << s.percent;
  }
  // The panel left over is the one from the last row, 1e300, which counts as 100.
  EXPECT_TRUE(panel_->progress()->succeeding());
}

TEST_F(UpdatePanelScreens, AStepLineOnlyGoesBackFromVerifying) {
  panel_->show_progress(info(), false);
  // At 100 the download is settled: a later 40 moves neither the line nor the rings.
  panel_->set_progress(100);
  panel_->set_progress(40);
  EXPECT_EQ(panel_->status_line()->text(), VERIFIED);
  EXPECT_EQ(panel_->progress()->percent(), 100);

  make(false);
  panel_->show_progress(info(), false);
  // At 99 the line reads verifying but is not settled, so 40 takes it back to downloading.
  panel_->set_progress(99);
  panel_->set_progress(40);
  EXPECT_EQ(panel_->status_line()->text(), DOWNLOADING);

  make(false);
  panel_->show_progress(info(), true);
  // A status set by hand is not a step of the download. Progress then moves the rings to 40 but
  // leaves the line alone.
  panel_->set_status(FINISH_FIRST);
  panel_->set_progress(40);
  EXPECT_EQ(panel_->status_line()->text(), FINISH_FIRST);
  EXPECT_EQ(panel_->progress()->percent(), 40);
}

TEST_F(UpdatePanelScreens, OneClickReportsItsKeyOnce) {
  panel_->show_offer(info(), true);
  QStringList got;
  QObject::connect(panel_, &UpdatePanel::action, [&](const QString& key) { got << key; });
  panel_->button(LATER)->click();
  // The first click only reports. The panel stays on its screen with its buttons working until the
  // receiver acts, so a second button can still report.
  panel_->button(SKIP)->click();
  EXPECT_EQ(got, (QStringList{LATER, SKIP}));
}

TEST_F(UpdatePanelScreens, AHandlerShowingTheNextScreenInsideTheClickIsSafe) {
  panel_->show_offer(info(), true);
  QStringList got;
  // The handler replaces the button row while the clicked button is still inside its own click, so
  // the panel must not delete that button on the spot.
  QObject::connect(panel_, &UpdatePanel::action, panel_, [&](const QString& key) {
    got << key;
    if (key == INSTALL) panel_->show_progress(info(), false);
    else if (key == CANCEL) panel_->close_panel();
  });
  // A QPointer turns null when its object is deleted, which lets the test see the button first
  // alive and later gone.
  const QPointer<QPushButton> install = panel_->button(INSTALL);
  install->click();
  EXPECT_EQ(panel_->mode(), PROGRESS);
  // The replaced button is out of the panel and out of sight, yet still exists for the click to
  // return into.
  EXPECT_TRUE(install && install->isHidden() && install->parent() == nullptr);
  panel_->button(CANCEL)->click();
  EXPECT_FALSE(panel_->isVisible());
  widget_test::drop_stopped_animations();
  EXPECT_TRUE(install.isNull());
  EXPECT_EQ(got, (QStringList{INSTALL, CANCEL}));
}

TEST_F(UpdatePanelScreens, ARowOfAStretchAndCancelHasNoDefaultAndAnEmptyRowHidesItsBox) {
  panel_->show_progress(info(), false);
  QPushButton* cancel = panel_->button(CANCEL);
  EXPECT_FALSE(cancel->isDefault());
  // A left edge past the middle of the row shows that the stretch before Cancel pushes it over.
  EXPECT_GT(cancel->geometry().left(), cancel->parentWidget()->width() / 2);  // at the right
  panel_->show_progress(info(), true);
  // button() gives null for a key that is not in the row.
  EXPECT_FALSE(panel_->button(CANCEL));
  EXPECT_EQ(QApplication::focusWidget(), panel_);
}

// ---- The keyboard ----------------------------------------------------------------------------

class UpdatePanelFocus : public PanelTest {};

TEST_F(UpdatePanelFocus, AFieldUnderThePanelLosesTheKeyboardAfterATurn) {
  auto* field = new QLineEdit(host_.get());
  field->show();
  panel_->show_offer(info(), true);
  field->setFocus();
  // The field does get the keyboard at first; the panel takes it back only once events have run.
  ASSERT_EQ(QApplication::focusWidget(), field);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), panel_->button(INSTALL));
}

TEST_F(UpdatePanelFocus, ASheetKeepsTheKeyboardAndLosingItChangesNothing) {
  panel_->show_offer(info(), true);
  // The sheet is a window of its own and not a child of the host, so the panel must leave its
  // field alone.
  QWidget sheet;
  auto* field = new QLineEdit(&sheet);
  sheet.show();
  QApplication::setActiveWindow(&sheet);
  field->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), field);

  QApplication::setActiveWindow(host_.get());
  QCoreApplication::processEvents();
  QWidget* before = QApplication::focusWidget();
  // Sends by hand the signal Qt gives when the keyboard goes to no widget. The panel must not
  // answer it by moving the focus.
  emit qApp->focusChanged(before, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), before);
}

// Stands for a page that chooses its own focus target. It only counts the requests and takes no
// focus.
class FakeGatePage : public QWidget, public PrimaryFocusPage {
 public:
  int calls = 0;
  void focus_primary() override { ++calls; }
};

TEST_F(UpdatePanelFocus, ClosingHandsTheKeyboardToThePage) {
  QStackedWidget stack;
  auto* gate = new FakeGatePage;
  auto* plain = new QWidget;
  stack.addWidget(gate);
  stack.addWidget(plain);
  stack.resize(600, 400);
  stack.show();
  QApplication::setActiveWindow(&stack);
  // The panel is a plain child of the stack and is not added as a page, so the gate, added first,
  // stays the current page.
  auto* panel = new UpdatePanel(&stack);
  panel->show_offer(info(), true);
  ASSERT_EQ(QApplication::focusWidget(), panel->button(INSTALL));
  panel->close_panel();
  // A page with focus_primary is asked to place the keyboard itself, exactly once.
  EXPECT_EQ(gate->calls, 1);
  EXPECT_EQ(panel->mode(), QString());

  stack.setCurrentWidget(plain);
  panel->show_offer(info(), true);
  panel->close_panel();
  // A page without that interface receives the focus directly.
  EXPECT_EQ(QApplication::focusWidget(), plain);

  // A hidden panel hands nothing back.
  stack.setCurrentWidget(gate);
  panel->close_panel();
  EXPECT_EQ(gate->calls, 1);
}

TEST_F(UpdatePanelFocus, APageChangeOfAStackedHostRaisesThePanel) {
  QStackedWidget stack;
  auto* first = new QWidget;
  stack.addWidget(first);
  stack.resize(600, 400);
  stack.show();
  QApplication::setActiveWindow(&stack);
  auto* panel = new UpdatePanel(&stack);
  panel->show_offer(info(), true);
  auto* second = new QLineEdit;
  stack.addWidget(second);
  // Lets the panel finish reacting to the new child, so that what is checked below follows from
  // the page change.
  QCoreApplication::processEvents();
  stack.setCurrentWidget(second);
  second->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(stack.children().last(), panel);  // raised: last in the stacking order
  EXPECT_EQ(QApplication::focusWidget(), panel->button(INSTALL));
}

}  // namespace
