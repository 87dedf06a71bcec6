// The onboarding sheet's spine over a real library's meta reader: construction, the page frame,
// navigation and keys, opening and leaving (the window fades read through the values handed
// to the opacity), and the step transitions driven frame by frame.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpacerItem>

#include <memory>
#include <string>

#include "look/anim.h"
#include "seam/store.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/app_test_support.h"
#include "tests/support/test_store_support.h"
#include "tests/views/onboarding/onboarding_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/sync_tag.h"

namespace {

namespace ob = widgets::onboarding;
using views::ObPage;
using views::OnboardingSheet;

// The sheet on a platform whose window opacity animates.
class FadingSheet : public OnboardingSheet {
 public:
  using OnboardingSheet::OnboardingSheet;

 protected:
  // Answering false lets the window fades run in these tests. The plain sheet does not fade here:
  // its leaving waits for a zero-delay shot instead and keeps the opacity as it was.
  bool _opacity_fixed() const override { return false; }
};

class ObSheet : public onboarding_testing::OnboardingFixture {
 protected:
  // The base fixture has to be set up before the host opens its store, and TearDown runs the other
  // way round: sheet, window and store go first, the base last.
  void SetUp() override {
    StoreFixture::SetUp();
    open_host();
  }
  void TearDown() override {
    close_host();
    StoreFixture::TearDown();
  }
  // The reader looks up the store through the fixture at the time of each call, so the sheet that
  // holds it must not read after the store has gone. close_host() destroys the sheet first for
  // that reason.
  views::MetaReader reader() {
    return [this](const std::string& key) { return store->get_meta(key); };
  }
  template <class S = OnboardingSheet>
  S& make() {
    // Assigning here destroys the sheet made before, so a reference from an earlier make() or
    // shown() must not be used afterwards. The cast below is sound because the object was just
    // created as an S.
    sheet = std::make_unique<S>(window.get(), reader(), &shots);
    return static_cast<S&>(*sheet);
  }
  template <class S = OnboardingSheet>
  S& shown() {
    S& s = make<S>();
    s.show();
    // The sheet is made the active window so that the focus checks do not depend on which window
    // had been active.
    QApplication::setActiveWindow(&s);
    return s;
  }
  // The picture of the old step while a transition runs.
  QLabel* ghost() {
    // The picture is a direct child label of the stack but not one of its pages, so indexOf()
    // answers -1 for it. Once the transition has been cleaned up there is none, and the result is
    // null.
    for (QLabel* label : sheet->stack->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (sheet->stack->indexOf(label) < 0) return label;
    return nullptr;
  }
  // The cast gives null for a widget without an effect and also for one wearing another kind, so
  // callers may dereference the result only while a transition is dressing that part.
  static QGraphicsOpacityEffect* fx(QWidget* w) { return qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()); }
  // Two more parts on a page, so it has five.
  static void five_parts(ObPage* page) {
    for (int i = 0; i < 2; ++i) {
      auto* w = new QWidget;
      // An empty QWidget has no size hint to be laid out by, so it gets a fixed size. The page
      // takes the widget over when it is added.
      w->setFixedSize(120, 30);
      page->add(w, 8);
    }
  }

};

// ---- Construction ----

TEST_F(ObSheet, ConstructionBuildsEightPagesAndShowsTheWelcome) {
  OnboardingSheet& s = make();
  EXPECT_EQ(s.size(), QSize(640, 560));
  // Equal minimum and maximum sizes keep the user from resizing the sheet.
  EXPECT_EQ(s.minimumSize(), s.maximumSize());
  EXPECT_EQ(s.windowTitle(), QStringLiteral("Set up Orvane"));
  EXPECT_EQ(s.objectName(), QStringLiteral("onboarding"));
  EXPECT_TRUE(s.isModal());
  ASSERT_EQ(s.pages.size(), 8u);
  ASSERT_EQ(s.stack->count(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.pages[i]->objectName(), QStringLiteral("obPage_") + QString::fromUtf8(ob::STEPS[i].data()));
    EXPECT_EQ(s.stack->widget(i), s.pages[i]);
  }
  EXPECT_EQ(s.footer->objectName(), QStringLiteral("obFooter"));
  // The height comes from Skip and Continue plus 2 pixels. Back is left out of it on purpose of
  // the rule that the next test checks with a taller Back.
  EXPECT_EQ(s.footer->height(),
            std::max(s.skip_button->sizeHint().height(), s.next_button->sizeHint().height()) + 2);
  // A QDialog lets Enter press its default button, and push buttons in a dialog become candidates
  // for that by themselves. Both flags must be off so that Enter is decided by the sheet's own key
  // handling.
  for (QPushButton* b : s.findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
  }
  EXPECT_EQ(s.skip_button->objectName(), QStringLiteral("link"));
  EXPECT_EQ(s.next_button->objectName(), QStringLiteral("primary"));
  EXPECT_EQ(s.back_button->minimumWidth(), 96);
  EXPECT_EQ(s.next_button->minimumWidth(), 132);
  // The welcome step has no dot, so eight steps make seven dots and step n belongs to dot n - 1.
  EXPECT_EQ(s.dots->count(), 7);
  EXPECT_EQ(s.index(), 0);
  EXPECT_EQ(s.step(), "welcome");
  EXPECT_EQ(s.outcome(), std::nullopt);
  EXPECT_FALSE(s._closing);
  EXPECT_FALSE(s._introduced);
  EXPECT_FALSE(s.dots->shown());
  EXPECT_TRUE(s.back_button->isHidden());
  EXPECT_TRUE(s.skip_button->isHidden());
  EXPECT_TRUE(s.next_button->isHidden());
  EXPECT_EQ(s.next_button->text(), QStringLiteral("Continue"));
  EXPECT_FALSE(s.welcome_mark->playing());
  // Building the sheet arms no timed shot; the opening work is armed by showing it.
  EXPECT_TRUE(shots.shots.empty());
  EXPECT_EQ(s.stack->currentWidget(), s.pages[0]);
  // A page switch never asks every page's wrapped text for a height.
  EXPECT_FALSE(s.stack->hasHeightForWidth());
  EXPECT_FALSE(s.isVisible());
  // Showing the step already shown still reports it.
  QSignalSpy steps(&s, &OnboardingSheet::step_changed);
  // _show_step() reports even when the step does not change, whereas go_to() ignores the step
  // already shown.
  s._show_step(0, false);
  ASSERT_EQ(steps.count(), 1);
  EXPECT_EQ(steps[0][0].toInt(), 0);
  // Continue is hidden on the welcome page, so the focus goes to that page's own setup button once
  // the sheet is shown.
  s.show();
  EXPECT_EQ(s.focusWidget(), s.setup_button);
}

TEST_F(ObSheet, FooterKeepsTheHeightOfSkipAndContinueUnderATallerBack) {
  const QString saved = qApp->styleSheet();
  // The rules for the two object names override the wide padding, so Back alone grows tall while
  // Skip and Continue stay low. That tells a footer measured by these two from one measured by its
  // tallest button.
  qApp->setStyleSheet(QStringLiteral("QPushButton { padding: 24px; } "
                                     "QPushButton#link, QPushButton#primary { padding: 3px; }"));
  OnboardingSheet& s = make();
  const int tallest = std::max(s.skip_button->sizeHint().height(), s.next_button->sizeHint().height());
  EXPECT_GT(s.back_button->sizeHint().height(), tallest);
  EXPECT_EQ(s.footer->height(), tallest + 2);
  // The sheet goes before the old style sheet returns, so it is not restyled for nothing; the
  // style sheet is application-wide and has to be restored for later tests.
  sheet.reset();
  qApp->setStyleSheet(saved);
}

TEST_F(ObSheet, StepTableAndItsKeys) {
  EXPECT_EQ(ob::CHOICE_STEPS.size(), 6u);
  EXPECT_EQ(ob::STEPS.front(), "welcome");
  EXPECT_EQ(ob::STEPS.back(), "done");
  // The choice steps are the full list without its first and last entry, so choice i is step i +
  // 1: six choices between the welcome and the end make eight steps. The key table follows the
  // same order as the choices.
  for (std::size_t i = 0; i < ob::CHOICE_STEPS.size(); ++i) {
    EXPECT_EQ(ob::CHOICE_STEPS[i], ob::STEPS[i + 1]);
    EXPECT_EQ(ob::STEP_KEYS[i].first, ob::CHOICE_STEPS[i]);
  }
  EXPECT_EQ(ob::STEP_KEYS[0].second, "tahoe_look");
  EXPECT_EQ(ob::STEP_KEYS[5].second, "push_days");
}

// ---- The page frame ----

TEST_F(ObSheet, KickerCountsTheChoiceSteps) {
  EXPECT_EQ(OnboardingSheet::_kicker(ob::LOOK), QStringLiteral("Step 1 of 6"));
  EXPECT_EQ(OnboardingSheet::_kicker(ob::WEEK), QStringLiteral("Step 3 of 6"));
  EXPECT_EQ(OnboardingSheet::_kicker(ob::PUSH), QStringLiteral("Step 6 of 6"));
  // Steps outside the choices have no number, so asking for the welcome's line is an error and
  // throws instead of returning an empty text.
  EXPECT_THROW(OnboardingSheet::_kicker(ob::WELCOME), std::invalid_argument);
  // The side margin centres a column inside the page's own margins: 640 - 2 * 28 = 584, and (584 -
  // 540) / 2 = 22. A column of 700 does not fit, and the result stops at 0 instead of going
  // negative.
  EXPECT_EQ(OnboardingSheet::_side(640, 28, 540), 22);
  EXPECT_EQ(OnboardingSheet::_side(640, 28, 700), 0);
}

TEST_F(ObSheet, APageWithoutHeroOrStepStartsWithItsTitle) {
  // The page comes back without an owner here, so the test holds it. In the sheet the stack takes
  // over that part.
  std::unique_ptr<ObPage> page(OnboardingSheet::_page(std::nullopt, QStringLiteral("<b>Title</b>"),
                                                      QStringLiteral("Body")));
  EXPECT_EQ(page->layout(), page->_layout);
  EXPECT_EQ(page->_layout->contentsMargins(), QMargins(22, 4, 22, 0));
  EXPECT_EQ(page->_layout->spacing(), 0);
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("obKickerLine")), nullptr);
  ASSERT_EQ(page->_parts.size(), 2u);
  auto* title = qobject_cast<QLabel*>(page->_parts[0].data());
  auto* body = qobject_cast<QLabel*>(page->_parts[1].data());
  ASSERT_TRUE(title && body);
  EXPECT_EQ(title->objectName(), QStringLiteral("obTitle"));
  EXPECT_EQ(body->objectName(), QStringLiteral("obBody"));
  for (QLabel* l : {title, body}) {
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(l->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_TRUE(l->wordWrap());
    // A minimum width of 1 lets the layout decide how wide a wrapped label is, so a long text
    // cannot push the column outwards.
    EXPECT_EQ(l->minimumWidth(), 1);
  }
  EXPECT_EQ(title->text(), QStringLiteral("<b>Title</b>"));
  page->resize(584, 400);
  // The page is never shown, so the layout is activated by hand before positions are read. Its 584
  // pixels less 22 on either side leave the column of 540.
  page->_layout->activate();
  EXPECT_EQ(title->y(), 4);
  EXPECT_EQ(title->width(), 540);
  // QRect::bottom() is the last row inside the rectangle, so 1 leads to the first row below the
  // title and 6 is the gap between the two texts.
  EXPECT_EQ(body->y(), title->geometry().bottom() + 1 + 6);
}

TEST_F(ObSheet, StepLineHeroAndAdd) {
  // A copy with an account service: what follows the account wears its tag.
  const app_testing::ScopedAnswers with_sync({.account_service = true});
  struct Case {
    std::optional<QString> kicker;
    bool synced;
    bool line, tag;
  };
  // What decides about the line is whether a text was given, not whether it is empty: an empty
  // string still makes a line, no value makes none. The tag sits on that line, so a synced page
  // without a line shows no tag either.
  for (const Case& c : {Case{std::nullopt, true, false, false}, Case{QString(), false, true, false},
                        Case{QStringLiteral("Step 2 of 6"), true, true, true},
                        Case{QStringLiteral("Step 1 of 6"), false, true, false}}) {
    SCOPED_TRACE(c.kicker.value_or(QStringLiteral("(none)")).toStdString());
    std::unique_ptr<ObPage> page(OnboardingSheet::_page(c.kicker, QStringLiteral("T"), QStringLiteral("B"),
                                                        {.synced = c.synced}));
    auto* line = page->findChild<QWidget*>(QStringLiteral("obKickerLine"));
    EXPECT_EQ(line != nullptr, c.line);
    EXPECT_EQ(page->findChild<SyncTag*>() != nullptr, c.tag);
    EXPECT_EQ(page->_parts.size(), c.line ? 3u : 2u);
    if (!line) continue;
    EXPECT_EQ(page->_parts[0], line);
    auto* label = line->findChild<QLabel*>(QStringLiteral("obKicker"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), c.kicker.value());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(line->layout()->spacing(), 10);
  }
  // The hero is created without a parent and handed to the page, which then owns it; the test does
  // not delete it.
  auto* hero = new QWidget;
  hero->setFixedSize(60, 60);
  std::unique_ptr<ObPage> page(OnboardingSheet::_page(QStringLiteral("Step 1 of 6"), QStringLiteral("T"),
                                                      QStringLiteral("B"), {.hero = hero, .title_name = "obHero"}));
  // The hero comes before the step line and counts as a part, so the title moves to index 2. The
  // name given for the title replaces the usual "obTitle".
  ASSERT_EQ(page->_parts.size(), 4u);
  EXPECT_EQ(page->_parts[0], hero);
  EXPECT_EQ(page->_parts[2]->objectName(), QStringLiteral("obHero"));
  // Hero, 10, line, 6, title, 6, body.
  ASSERT_EQ(page->_layout->count(), 7);
  EXPECT_EQ(page->_layout->itemAt(0)->alignment(), Qt::AlignHCenter);
  EXPECT_EQ(page->_layout->itemAt(1)->spacerItem()->sizeHint().height(), 10);
  EXPECT_EQ(page->_layout->itemAt(3)->spacerItem()->sizeHint().height(), 6);
  EXPECT_EQ(page->_layout->itemAt(4)->alignment(), Qt::Alignment());

  auto* centred = new QWidget;
  // add() without further arguments puts in no spacer and centres the widget, so the layout grows
  // by one item, from 7 to 8.
  EXPECT_EQ(page->add(centred), centred);
  ASSERT_EQ(page->_layout->count(), 8);
  EXPECT_EQ(page->_layout->itemAt(7)->widget(), centred);
  EXPECT_EQ(page->_layout->itemAt(7)->alignment(), Qt::AlignHCenter);
  auto* wide = new QWidget;
  // A gap of 12 adds a spacer before the widget, so the count grows by two, to 10. The false
  // switches the centring off and lets the widget take the column's whole width. Spacers are
  // layout items but not parts.
  EXPECT_EQ(page->add(wide, 12, false), wide);
  ASSERT_EQ(page->_layout->count(), 10);
  EXPECT_EQ(page->_layout->itemAt(8)->spacerItem()->sizeHint().height(), 12);
  EXPECT_EQ(page->_layout->itemAt(9)->widget(), wide);
  EXPECT_EQ(page->_layout->itemAt(9)->alignment(), Qt::Alignment());
  EXPECT_EQ(page->_parts.back(), wide);
  EXPECT_EQ(page->_parts.size(), 6u);
}

TEST_F(ObSheet, ALongTitleWrapsInsideTheColumn) {
  const QString words = QStringLiteral("A title long enough to need more than one line in a column of five hundred "
                                       "and forty pixels, and then some more words");
  std::unique_ptr<ObPage> page(OnboardingSheet::_page(std::nullopt, words, words));
  page->resize(584, 500);
  page->_layout->activate();
  QWidget* title = page->_parts[0];
  EXPECT_EQ(title->width(), 540);
  // Taller than two lines' height less one pixel means the title has broken into at least two
  // lines instead of being cut off.
  EXPECT_GT(title->height(), 2 * title->fontMetrics().height() - 1);
}

TEST_F(ObSheet, PagesCarryTheirStepLinesAndSyncedTags) {
  // A copy with an account service: what follows the account wears its tag.
  const app_testing::ScopedAnswers with_sync({.account_service = true});
  OnboardingSheet& s = make();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    auto* kicker = s.pages[i]->findChild<QLabel*>(QStringLiteral("obKicker"));
    // Steps 1 to 6 are the choices and are counted. The tag begins one step later, at 2: the look
    // step has a line but does not wear it.
    const bool counted = i >= 1 && i <= 6;
    ASSERT_EQ(kicker != nullptr, counted);
    if (counted) {
      EXPECT_EQ(kicker->text(), OnboardingSheet::_kicker(ob::STEPS[i]));
    }
    EXPECT_EQ(s.pages[i]->findChild<SyncTag*>() != nullptr, i >= 2 && i <= 6);
  }
  EXPECT_EQ(s.pages[0]->_parts.front().data(), static_cast<QWidget*>(s.welcome_mark));
  EXPECT_EQ(s.pages[7]->_parts.front().data(), static_cast<QWidget*>(s.finale));
  EXPECT_NE(s.pages[0]->findChild<QLabel*>(QStringLiteral("obHero")), nullptr);
}

// ---- Navigation ----

TEST_F(ObSheet, EachStepSetsFooterDotsAndFocus) {
  OnboardingSheet& s = shown();
  struct Row {
    int index;
    bool back, skip, next;
    const char* text;
  };
  const Row rows[] = {{0, false, false, false, "Continue"}, {1, true, true, true, "Continue"},
                      {2, true, true, true, "Continue"},    {3, true, true, true, "Continue"},
                      {4, true, true, true, "Continue"},    {5, true, true, true, "Continue"},
                      {6, true, true, true, "Continue"},    {7, true, false, true, "Start using Orvane"}};
  QSignalSpy steps(&s, &OnboardingSheet::step_changed);
  // The steps are visited out of order, with jumps in both directions, so footer, dots and focus
  // have to follow from the step alone and not from the one shown before.
  for (int order : {3, 7, 0, 1, 6, 2, 5, 4}) {
    const Row& r = rows[order];
    SCOPED_TRACE(r.index);
    s._show_step(r.index, false);
    EXPECT_EQ(s.index(), r.index);
    EXPECT_EQ(s.step(), ob::STEPS[r.index]);
    EXPECT_EQ(s.stack->currentWidget(), s.pages[r.index]);
    EXPECT_EQ(!s.back_button->isHidden(), r.back);
    EXPECT_EQ(!s.skip_button->isHidden(), r.skip);
    EXPECT_EQ(!s.next_button->isHidden(), r.next);
    EXPECT_EQ(s.next_button->text(), QString::fromUtf8(r.text));
    EXPECT_EQ(s.dots->shown(), r.index > 0);
    // The welcome hides the dots, so their index is compared only from step 1 on.
    if (r.index > 0) { EXPECT_EQ(s.dots->index(), r.index - 1); }
    EXPECT_EQ(s.focusWidget(), r.index == 0 ? s.setup_button : s.next_button);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.takeLast()[0].toInt(), r.index);
  }
}

TEST_F(ObSheet, GoToClampsAndIgnoresTheShownStepAndClosing) {
  OnboardingSheet& s = shown();
  QSignalSpy steps(&s, &OnboardingSheet::step_changed);
  s.go_to(2);
  s.go_to(-3);
  EXPECT_EQ(s.index(), 0);
  s.go_to(42);
  EXPECT_EQ(s.index(), 7);
  // Three calls changed the step: to 2, to 0 after clamping -3, and to 7 after clamping 42. The
  // calls with 99 and 7 below end on the step already shown and report nothing.
  EXPECT_EQ(steps.count(), 3);
  s.go_to(99);
  s.go_to(7);
  EXPECT_EQ(steps.count(), 3);
  // Dot d leads to step d + 1, so the loop runs from step 1 to step 7, where the calls that follow
  // begin.
  for (int d = 0; d < 7; ++d) {
    emit s.dots->picked(d);
    EXPECT_EQ(s.index(), d + 1);
  }
  // Back leads from 7 to 6, then skip() begins the leaving. From then on next, back, go_to and the
  // dots must change nothing, so the index stays at 6.
  s.back();
  s.skip();
  s.go_to(1);
  s.next();
  s.back();
  emit s.dots->picked(0);
  EXPECT_EQ(s.index(), 6);
}

TEST_F(ObSheet, FinaleAndMarkAreArmedOnTheirSteps) {
  OnboardingSheet& s = shown();
  s.go_to(7);
  // An animated arrival holds the finale back by 160 ms; showing the step without a transition
  // arms it with no delay.
  EXPECT_EQ(shots.armed("finale.play", 160), 1);
  s._show_step(7, false);
  EXPECT_EQ(shots.armed("finale.play", 0), 1);
  shots.fire_once("finale.play");
  EXPECT_TRUE(s.finale->playing());
  s.go_to(1);
  EXPECT_EQ(shots.armed("welcome_mark.play", 70), 0);
  s.back();
  EXPECT_EQ(s.index(), 0);
  // Returning to the welcome plays its mark again after 70 ms. A further Back on the first step is
  // ignored, so the count stays at 1 and the mark is not armed twice.
  EXPECT_EQ(shots.armed("welcome_mark.play", 70), 1);
  s.back();
  EXPECT_EQ(s.index(), 0);
  EXPECT_EQ(shots.armed("welcome_mark.play", 70), 1);
  s._end_transition();
  shots.fire_once("welcome_mark.play");
  EXPECT_TRUE(s.welcome_mark->playing());
}

TEST_F(ObSheet, ASecondQuickContinueEndsTheFirstTransition) {
  OnboardingSheet& s = shown();
  s.go_to(1);
  ASSERT_TRUE(s.sliding());
  // The pointer is guarded because the first animation may be deleted when the second transition
  // replaces it. The check further down accepts either a deleted or a stopped one.
  QPointer<QVariantAnimation> first = s._transition_animation();
  s.next();
  EXPECT_EQ(s.index(), 2);
  EXPECT_TRUE(s.sliding());
  EXPECT_NE(s._transition_animation(), first);
  EXPECT_TRUE(!first || first->state() != QAbstractAnimation::Running);
  // Ending the first transition early has to take the opacity effects off its parts, or the page
  // would stay half faded when it is next shown.
  for (const auto& part : s.pages[1]->_parts) EXPECT_EQ(part->graphicsEffect(), nullptr);
  EXPECT_EQ(s.stack->currentWidget(), s.pages[2]);
}

// ---- Keys ----

TEST_F(ObSheet, KeysByFocusAndStep) {
  // BUTTON is a button of a step's own; CHOICE a control that is no button.
  enum Focus { LINE, COMBO, BUTTON, CHOICE, BACK, SKIP, CONTINUE, SETUP };
  struct Want {
    int key;
    Focus focus;
    int from;
    int index;            // the step afterwards
    const char* outcome;  // once closing
    bool continue_focused;
    int clicks = 0;       // of BUTTON
  };
  // Escape leaves from any of the tried focuses. Return and Enter go on, or finish on the last
  // step, unless a button has the focus: then that button is pressed. Left and Right step between
  // pages but leave text fields and editable combos alone, where they move the cursor, and they
  // neither finish at the last step nor go before the first.
  const Want wants[] = {
      {Qt::Key_Escape, LINE, 4, 4, "skipped", false},  {Qt::Key_Escape, COMBO, 0, 0, "skipped", false},
      {Qt::Key_Escape, BUTTON, 7, 7, "skipped", false},
      {Qt::Key_Return, LINE, 4, 5, nullptr, true},     {Qt::Key_Enter, COMBO, 7, 7, "done", false},
      {Qt::Key_Return, CHOICE, 4, 5, nullptr, true},   {Qt::Key_Enter, CHOICE, 7, 7, "done", false},
      {Qt::Key_Return, CONTINUE, 4, 5, nullptr, true}, {Qt::Key_Return, SETUP, 0, 1, nullptr, true},
      {Qt::Key_Enter, CONTINUE, 7, 7, "done", false},
      // A focused button does what it says, never Continue's work.
      {Qt::Key_Return, BUTTON, 4, 4, nullptr, false, 1}, {Qt::Key_Return, BACK, 1, 0, nullptr, false},
      {Qt::Key_Enter, BACK, 5, 4, nullptr, true},      {Qt::Key_Return, SKIP, 5, 5, "skipped", false},
      {Qt::Key_Right, LINE, 4, 4, nullptr, false},     {Qt::Key_Right, COMBO, 0, 0, nullptr, false},
      {Qt::Key_Right, BUTTON, 4, 5, nullptr, true},    {Qt::Key_Right, BUTTON, 7, 7, nullptr, false},
      {Qt::Key_Left, LINE, 4, 4, nullptr, false},      {Qt::Key_Left, COMBO, 7, 7, nullptr, false},
      {Qt::Key_Left, BUTTON, 4, 3, nullptr, true},     {Qt::Key_Left, BUTTON, 0, 0, nullptr, false},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << w.key << std::dec << " focus " << w.focus << " step "
                                    << w.from);
    // A new sheet is made for each row, since several rows close it and a closing sheet ignores
    // what follows.
    OnboardingSheet& s = shown();
    s._show_step(w.from, false);
    QWidget* field = nullptr;
    int clicks = 0;
    if (w.focus == LINE) {
      field = s.pages[w.from]->add(new QLineEdit);
    } else if (w.focus == COMBO) {
      auto* combo = new QComboBox;
      combo->setEditable(true);
      field = s.pages[w.from]->add(combo);
    } else if (w.focus == BUTTON) {
      auto* button = new QPushButton(QStringLiteral("Other"));
      // The handler writes to a local variable, which holds because the sheet, and the button with
      // it, is destroyed at the end of the pass.
      QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
      field = s.pages[w.from]->add(button);
    } else if (w.focus == CHOICE) {
      field = s.pages[w.from]->add(new QWidget);
      field->setFocusPolicy(Qt::StrongFocus);
    } else {
      field = w.focus == BACK ? s.back_button : w.focus == SKIP ? s.skip_button : w.focus == SETUP ? s.setup_button
                                                                                                  : s.next_button;
    }
    // A child added to a page already visible starts hidden and a hidden widget cannot take the
    // focus at once, so it is shown first.
    field->show();
    field->setFocus();
    // An editable combo hands its focus to the line edit inside it, so for that case no particular
    // widget is asked for.
    ASSERT_EQ(s.focusWidget(), w.focus == COMBO ? s.focusWidget() : field);
    QKeyEvent press(QEvent::KeyPress, w.key, Qt::NoModifier);
    // The key is sent to the sheet itself and not to the focused field, so what is tested is how
    // the sheet decides by looking at the focus.
    QApplication::sendEvent(&s, &press);
    EXPECT_EQ(s.index(), w.index);
    EXPECT_EQ(s.outcome(), w.outcome ? std::optional<std::string>(w.outcome) : std::nullopt);
    EXPECT_EQ(clicks, w.clicks);
    if (w.continue_focused) { EXPECT_EQ(s.focusWidget(), s.next_button); }
    sheet.reset();
    shots.shots.clear();
  }
}

// ---- Opening and leaving ----

TEST_F(ObSheet, FirstWayOutWins) {
  OnboardingSheet& s = shown();
  QSignalSpy finished(&s, &QDialog::finished);
  // The first call sets the outcome and starts the leaving; the two that follow find the sheet
  // closing and change nothing, so the outcome stays "done" and the dialog finishes once.
  s.finish();
  s.skip();
  s.use_defaults();
  EXPECT_EQ(s.outcome(), "done");
  EXPECT_TRUE(s._closing);
  shots.fire_once("_fade.then");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(s.result(), QDialog::Accepted);
}

TEST_F(ObSheet, OffscreenLeavingAcceptsOnTheNextTurnWithTheOutcomeSet) {
  OnboardingSheet& s = shown();
  std::optional<std::string> seen;
  // The outcome is read inside the accepted signal, because a listener there must already find it
  // set.
  QObject::connect(&s, &QDialog::accepted, &s, [&] { seen = s.outcome(); });
  const double opacity = s.windowOpacity();
  s.use_defaults();
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(seen, std::nullopt);
  // With a fixed opacity there is no fade to wait for, yet the accept still comes through a shot
  // with no delay, so the sheet is visible until that shot is fired.
  EXPECT_EQ(shots.armed("_fade.then", 0), 1);
  shots.fire_once("_fade.then");
  EXPECT_EQ(seen, "defaults");
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(s.windowOpacity(), opacity);
}

TEST_F(ObSheet, HiddenOrCalmLeavingAcceptsAtOnce) {
  {
    // This sheet could fade but has not been shown. With nothing on screen to fade, leaving
    // accepts inside the call itself.
    OnboardingSheet& s = make<FadingSheet>();
    QSignalSpy accepted(&s, &QDialog::accepted);
    s.skip();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(s.outcome(), "skipped");
  }
  // Reduced motion is set before the sheet is shown, since showing it would otherwise start the
  // opening fade. Leaving then accepts at once as well, and the opacity stays at 1.
  app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
  OnboardingSheet& s = shown<FadingSheet>();
  EXPECT_EQ(s.windowOpacity(), 1.0);
  EXPECT_TRUE(s._window_fade().isNull());
  QSignalSpy accepted(&s, &QDialog::accepted);
  s.finish();
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(s.windowOpacity(), 1.0);
}

TEST_F(ObSheet, FadesInAndOutThroughTheWindowOpacity) {
  OnboardingSheet& s = shown<FadingSheet>();
  QPointer<QVariantAnimation> opening = s._window_fade();
  ASSERT_TRUE(ob::running(opening));
  EXPECT_EQ(opening->duration(), ob::OPEN_MS);
  EXPECT_EQ(s.windowOpacity(), 0.0);
  // hold() keeps the fade at 110 ms so that the opacity can be read at a known point between its
  // ends. It is resumed afterwards because the leaving has to meet a running fade.
  widget_test::hold(opening, 110);
  EXPECT_GT(s.windowOpacity(), 0.5);
  EXPECT_LT(s.windowOpacity(), 1.0);
  opening->resume();
  // Leaving while it fades in stops the opening fade: only the closing one writes.
  QSignalSpy finished(&s, &QDialog::finished);
  s.skip();
  EXPECT_FALSE(ob::running(opening));
  QPointer<QVariantAnimation> closing = s._window_fade();
  ASSERT_TRUE(ob::running(closing));
  EXPECT_NE(closing, opening);
  EXPECT_EQ(closing->duration(), ob::CLOSE_MS);
  widget_test::hold(closing, 85);
  EXPECT_LT(s.windowOpacity(), 0.5);
  EXPECT_EQ(finished.count(), 0);
  // Moving the time to the end completes the animation within the call, so the accept can be
  // checked without waiting.
  closing->setCurrentTime(ob::CLOSE_MS);
  EXPECT_EQ(s.windowOpacity(), 0.0);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(s.outcome(), "skipped");
  // The accept's own hide asks for no second one.
  EXPECT_EQ(shots.armed("_accept_after_hide", 0), 0);
}

TEST_F(ObSheet, HiddenWhileFadingOutStillEndsOnce) {
  OnboardingSheet& s = shown<FadingSheet>();
  QSignalSpy finished(&s, &QDialog::finished);
  s.skip();
  QPointer<QVariantAnimation> closing = s._window_fade();
  widget_test::hold(closing, 60);
  const double opacity = s.windowOpacity();
  closing->resume();
  // Hiding stops the closing fade where it stands, and its end no longer brings the accept. A shot
  // with no delay takes over that duty, so the dialog still finishes, once and as accepted.
  s.hide();
  EXPECT_FALSE(ob::running(closing));
  EXPECT_EQ(s.windowOpacity(), opacity);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(shots.fire_once("_accept_after_hide"), 1);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].toInt(), QDialog::Accepted);
  EXPECT_EQ(s.outcome(), "skipped");
}

TEST_F(ObSheet, ARejectDuringTheFadeOutEndsItOnce) {
  OnboardingSheet& s = shown<FadingSheet>();
  QSignalSpy finished(&s, &QDialog::finished);
  s.finish();
  // A reject while the sheet fades out ends the dialog straight away. The outcome remains that of
  // finish(), and firing the shot afterwards must not end it a second time.
  s.reject();
  EXPECT_EQ(finished.count(), 1);
  shots.fire_once("_accept_after_hide");
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(s.outcome(), "done");
}

TEST_F(ObSheet, ShowingAgainFadesAgainButIntroducesOnce) {
  OnboardingSheet& s = shown<FadingSheet>();
  EXPECT_TRUE(s._introduced);
  EXPECT_EQ(shots.armed("_intro", 0), 1);
  QPointer<QVariantAnimation> first = s._window_fade();
  widget_test::hold(first, 100);
  first->resume();
  const double stood = s.windowOpacity();
  s.hide();
  EXPECT_FALSE(ob::running(first));
  EXPECT_EQ(s.windowOpacity(), stood);
  // Showing the sheet again starts a new fade from 0, not from the opacity at which the first one
  // stopped. The introduction is not armed again: its count is still the one from the first
  // showing.
  s.show();
  EXPECT_EQ(s.windowOpacity(), 0.0);
  EXPECT_TRUE(ob::running(s._window_fade()));
  EXPECT_EQ(shots.armed("_intro", 0), 1);
  EXPECT_EQ(s.focusWidget(), s.setup_button);
  shots.fire_once("_intro");
  EXPECT_TRUE(s.sliding());
  // The mark, title, body, buttons and note; the help box is hidden.
  EXPECT_EQ(s._transition_animation()->duration(), 340 + 45 * 4);
  EXPECT_EQ(shots.armed("welcome_mark.play", 70), 1);
}

TEST_F(ObSheet, IntroDoesNothingOnceTheWelcomeIsLeft) {
  OnboardingSheet& s = shown();
  s.go_to(1);
  s._end_transition();
  // The shot was armed when the sheet was shown but fires after the user has gone on, so it must
  // notice that the welcome is no longer the current step.
  shots.fire_once("_intro");
  EXPECT_FALSE(s.sliding());
  EXPECT_EQ(shots.armed("welcome_mark.play", 70), 0);
  s.go_to(0);
  ASSERT_TRUE(s.sliding());
  // Going back to the welcome armed the mark itself. Clearing the list shows that _intro() adds
  // nothing while that transition is running.
  shots.shots.clear();
  s._intro();
  EXPECT_EQ(shots.armed("welcome_mark.play", 70), 0);
}

// ---- Transitions ----

TEST_F(ObSheet, SixPartsStartOneAfterAnother) {
  OnboardingSheet& s = shown();
  // The week step: its line, title, body, choice, strip and note.
  s.go_to(3);
  ASSERT_TRUE(s.sliding());
  // The length is a 70 ms lead, 340 ms for one part and 45 ms for each part after the first: 70 +
  // 340 + 45 * 5 = 635.
  EXPECT_EQ(s._transition_animation()->duration(), 635);
  EXPECT_EQ(s._transition_animation()->easingCurve().type(), QEasingCurve::Linear);
  const auto& parts = s.pages[3]->_parts;
  ASSERT_EQ(parts.size(), 6u);
  const int starts[] = {70, 115, 160, 205, 250, 295};
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    // _tick_transition() takes a share of the whole length, so a time in milliseconds is divided
    // by 635. Part n starts at 70 + 45 * n, and 227 ms later, about two thirds of its 340, it is
    // already fully opaque.
    s._tick_transition(starts[n] / 635.0);
    EXPECT_NEAR(fx(parts[n])->opacity(), 0.0, 1e-6);
    if (n > 0) { EXPECT_GT(fx(parts[n - 1])->opacity(), 0.0); }
    s._tick_transition((starts[n] + 227) / 635.0);
    EXPECT_NEAR(fx(parts[n])->opacity(), 1.0, 0.01);
  }
  s._end_transition();
  widget_test::drop_stopped_animations();
  // Without an old page there is neither a picture nor the lead: 635 - 70 = 565.
  s._enter(nullptr, s.pages[3], true);
  EXPECT_EQ(s._transition_animation()->duration(), 565);
  EXPECT_EQ(ghost(), nullptr);
}

TEST_F(ObSheet, FirstAndLastFramesBothWays) {
  OnboardingSheet& s = shown();
  s._show_step(2, false);
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    const int to = forward ? 3 : 1;
    s.go_to(to);
    QPointer<QLabel> picture = ghost();
    ASSERT_TRUE(picture);
    // The picture lies over the new page, so it must let clicks pass through to the controls
    // below.
    EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
    const auto& parts = s.pages[to]->_parts;
    std::vector<QPoint> first;
    // The first frame is set by hand before positions are noted, so they do not depend on how far
    // the running animation has come.
    s._tick_transition(0.0);
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
    EXPECT_EQ(fx(picture)->opacity(), 1.0);
    for (const auto& p : parts) {
      EXPECT_EQ(fx(p)->opacity(), 0.0);
      first.push_back(p->pos());
    }
    s._tick_transition(1.0);
    // The old picture drifts 10 pixels to the left going forward and to the right going back,
    // while it fades out.
    EXPECT_EQ(picture->pos(), QPoint(forward ? -10 : 10, 0));
    EXPECT_EQ(fx(picture)->opacity(), 0.0);
    std::vector<QPoint> last;
    for (const auto& p : parts) {
      EXPECT_EQ(fx(p)->opacity(), 1.0);
      last.push_back(p->pos());
    }
    s._end_transition();
    for (std::size_t n = 0; n < parts.size(); ++n) {
      // The last frame has to match where the parts stand after the clean-up, or they would jump
      // at the end. They start 14 pixels below that place going forward and 14 above it going
      // back.
      EXPECT_EQ(parts[n]->pos(), last[n]);
      EXPECT_EQ(first[n], last[n] + QPoint(0, forward ? 14 : -14));
    }
    widget_test::drop_stopped_animations();
    EXPECT_FALSE(picture);
    // The second pass goes backwards from the same step, so step 2 is shown again without a
    // transition.
    s._show_step(2, false);
  }
}

TEST_F(ObSheet, CalmTransitionOnlyFades) {
  app_testing::ScopedEnv calm(anim::REDUCE_MOTION_ENV, "1");
  OnboardingSheet& s = shown();
  five_parts(s.pages[4]);
  s._show_step(3, false);
  s.go_to(4);
  // Under reduced motion the parts share one start, so their number does not matter: 70 + 340 =
  // 410.
  EXPECT_EQ(s._transition_animation()->duration(), 410);
  const auto& parts = s.pages[4]->_parts;
  std::vector<QPoint> start;
  for (const auto& p : parts) start.push_back(p->pos());
  s._tick_transition(0.5);
  // Neither the picture nor the parts move, and one opacity holds for the whole page at a given
  // moment.
  EXPECT_EQ(ghost()->pos(), QPoint(0, 0));
  const double o = fx(parts[0])->opacity();
  EXPECT_GT(o, 0.0);
  for (std::size_t n = 0; n < parts.size(); ++n) {
    EXPECT_EQ(parts[n]->pos(), start[n]);
    EXPECT_EQ(fx(parts[n])->opacity(), o);
  }
}

TEST_F(ObSheet, PagesWithoutVisiblePartsAndHiddenParts) {
  OnboardingSheet& s = shown();
  for (const auto& p : s.pages[3]->_parts) p->hide();
  s._show_step(2, false);
  s.go_to(3);
  // With no visible part the length is still that of a single one, 70 + 340 = 410, and 340 without
  // an old page. The number of steps between parts must not go below zero here.
  EXPECT_EQ(s._transition_animation()->duration(), 410);
  s._end_transition();
  s._enter(nullptr, s.pages[3], true);
  EXPECT_EQ(s._transition_animation()->duration(), 340);
  s._end_transition();
  // A hidden part keeps its state and takes no slot: five of the length step's six rise.
  QWidget* hidden = s.pages[5]->_parts[1];
  hidden->hide();
  s.go_to(5);
  // Five visible parts give 70 + 340 + 45 * 4 = 590 ms. The part after the hidden one moves up
  // into the second slot.
  EXPECT_EQ(s._transition_animation()->duration(), 70 + 340 + 45 * 4);
  EXPECT_EQ(hidden->graphicsEffect(), nullptr);
  EXPECT_TRUE(hidden->isHidden());
  s._tick_transition(115 / 605.0);
  EXPECT_NEAR(fx(s.pages[5]->_parts[2])->opacity(), 0.0, 1e-6);
  EXPECT_GT(fx(s.pages[5]->_parts[0])->opacity(), 0.0);
}

TEST_F(ObSheet, EndingHalfwayPutsEverythingRight) {
  OnboardingSheet& s = shown();
  s.go_to(1);
  QPointer<QVariantAnimation> driving = s._transition_animation();
  QSignalSpy finished(driving.data(), &QAbstractAnimation::finished);
  s._tick_transition(0.5);
  QPointer<QLabel> picture = ghost();
  const auto& parts = s.pages[1]->_parts;
  // Something else dresses the title meanwhile.
  auto* blur = new QGraphicsBlurEffect;
  // Setting another effect deletes the transition's own one on this part. The clean-up has to cope
  // with that and remove only effects it put there itself, so the blur stays.
  parts[1]->setGraphicsEffect(blur);
  s._end_transition();
  EXPECT_FALSE(s.sliding());
  EXPECT_TRUE(picture->isHidden());
  // Stopping an animation early does not emit finished, so the clean-up cannot rely on that signal
  // and is done by _end_transition() itself.
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(parts[0]->graphicsEffect(), nullptr);
  EXPECT_EQ(parts[1]->graphicsEffect(), blur);
  std::vector<QPoint> ended;
  for (const auto& p : parts) ended.push_back(p->pos());
  // The layout is made to place its parts anew. Unchanged positions show that the clean-up had
  // already put them where the layout wants them.
  s.pages[1]->_layout->invalidate();
  s.pages[1]->_layout->activate();
  for (std::size_t n = 0; n < parts.size(); ++n) EXPECT_EQ(parts[n]->pos(), ended[n]);
  widget_test::drop_stopped_animations();
  EXPECT_FALSE(picture);
  EXPECT_FALSE(driving);
  // Ending once more with nothing running is allowed and changes nothing.
  s._end_transition();
  EXPECT_FALSE(s.sliding());
}

TEST_F(ObSheet, TheDrivingAnimationsEndCleansUp) {
  OnboardingSheet& s = shown();
  s.go_to(1);
  QPointer<QVariantAnimation> driving = s._transition_animation();
  // Reaching the end by itself must clean up just as an early end does, without a call to
  // _end_transition() from outside.
  driving->setCurrentTime(driving->duration());
  EXPECT_FALSE(s.sliding());
  for (const auto& p : s.pages[1]->_parts) EXPECT_EQ(p->graphicsEffect(), nullptr);
}

TEST_F(ObSheet, FinishAnimationsEndsJumpsAndStops) {
  OnboardingSheet& s = shown<FadingSheet>();
  s.go_to(1);
  s.dots->fade_animation()->setCurrentTime(ob::StepDots::FADE_MS);
  QPointer<QVariantAnimation> opening = s._window_fade();
  widget_test::hold(opening, 50);
  opening->resume();
  const double stood = s.windowOpacity();
  s.go_to(3);  // the dots travel and a transition runs
  QPointer<QVariantAnimation> dots_move = s.dots->move_animation();
  ASSERT_TRUE(ob::running(dots_move));
  auto* looping = new QVariantAnimation(s.pages[2]);
  looping->setStartValue(0.0);
  looping->setEndValue(1.0);
  looping->setDuration(100);
  // A loop count of -1 never ends, so there is no last frame to jump to and such an animation has
  // to be stopped. It hangs on a page that is not shown, so the search must go through the sheet's
  // children and not just the current step.
  looping->setLoopCount(-1);
  looping->start();
  auto* paused = new QVariantAnimation(s.pages[2]);
  paused->setStartValue(0.0);
  paused->setEndValue(1.0);
  paused->setDuration(100);
  paused->start();
  // A paused animation is not running and is left as it was.
  paused->pause();
  QPointer<QVariantAnimation> loop_guard(looping), paused_guard(paused);
  s._finish_animations();
  EXPECT_FALSE(s.sliding());
  EXPECT_FALSE(ob::running(dots_move));
  // Head and tail together at 2.0 mean that the dots have arrived at step 3, while the window's
  // fade below is stopped without jumping to its end.
  EXPECT_EQ(s.dots->_head(), 2.0);
  EXPECT_EQ(s.dots->_tail(), 2.0);
  EXPECT_FALSE(ob::running(opening));
  EXPECT_EQ(s.windowOpacity(), stood);
  EXPECT_EQ(loop_guard->state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(paused_guard->state(), QAbstractAnimation::Paused);
}

// ---- Torn down while moving (under the sanitizers) ----

TEST_F(ObSheet, DeletedMidTransitionAndMidFade) {
  {
    OnboardingSheet& s = shown<FadingSheet>();
    s.go_to(1);
    s._tick_transition(0.3);
    // The sheet is destroyed with a transition and a fade under way. The events processed
    // afterwards give any late callback or deferred deletion its chance to touch what is gone.
    sheet.reset();
  }
  widget_test::drop_stopped_animations();
  QApplication::processEvents();
  OnboardingSheet& s = shown<FadingSheet>();
  // The second half does the same to a sheet that is fading out, when the accept is still to come.
  s.skip();
  ASSERT_TRUE(ob::running(s._window_fade()));
  sheet.reset();
  QApplication::processEvents();
  widget_test::drop_stopped_animations();
}

TEST_F(ObSheet, APartDeletedMidTransition) {
  OnboardingSheet& s = shown();
  s.go_to(1);
  const auto& parts = s.pages[1]->_parts;
  // The list keeps an entry for the deleted part that reads as null, so the indexes of the others
  // stay valid. Both the next frame and the clean-up have to pass over it and still treat its
  // neighbours.
  delete parts[1].data();
  s._tick_transition(0.6);
  s._end_transition();
  EXPECT_FALSE(s.sliding());
  EXPECT_EQ(parts[0]->graphicsEffect(), nullptr);
  EXPECT_EQ(parts[2]->graphicsEffect(), nullptr);
}

}  // namespace
