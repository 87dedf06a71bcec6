// TaskMotion over a real library, with small stand-ins for task cards and calendar chips: the
// tick's pause and what ends it, deletes asked and declined, which widgets are shot and where
// the leaves play, and the waiting ticks saved when the motion goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMainWindow>
#include <QPauseAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "look/task_motion.h"
#include "rules/project_dialogs.h"
#include "tests/support/test_store_support.h"

namespace {

using task_motion::TaskMotion;

// Stand-ins with the class names the motion looks for.
class TaskCard : public QFrame {
  Q_OBJECT
 public:
  // The id travels as a dynamic property, so a widget can be matched to its task without knowing
  // its C++ type. The fixed size gives the card a known area whatever the layout does.
  TaskCard(const std::string& id, QWidget* parent) : QFrame(parent) {
    setProperty("taskId", QString::fromStdString(id));
    setFixedSize(240, 40);
  }
};
class TaskChip : public QFrame {
  Q_OBJECT
 public:
  TaskChip(const std::string& id, QWidget* parent) : QFrame(parent) {
    setProperty("taskId", QString::fromStdString(id));
    setFixedSize(90, 18);
  }
};

// Answers the delete question as told; no other dialog is opened here.
struct DeleteAnswer : project_dialogs::DialogFactory {
  // Set this before the delete is requested; it is read at the moment the question comes.
  bool answer = true;
  int asked = 0;
  // The object installs itself for as long as it lives and puts the former factory back when it
  // goes, so a test only has to declare one. Nested ones must end in reverse order, or a dead
  // factory would be restored.
  DeleteAnswer() { previous = project_dialogs::set_factory(this); }
  ~DeleteAnswer() override { project_dialogs::set_factory(previous); }
  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>&,
                                                           const std::optional<std::string>&, bool) override {
    return nullptr;
  }
  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget*, const std::string&, std::int64_t,
                                                                  const std::optional<timefmt::AwareDateTime>&,
                                                                  std::int64_t) override {
    return nullptr;
  }
  // Gives the same answer but is not counted, so asked tells of delete questions alone.
  bool confirm(QWidget*, const project_dialogs::ConfirmSpec&) override { return answer; }
  bool confirm_delete_task(QWidget*, const std::string&, std::int64_t) override {
    ++asked;
    return answer;
  }
  project_dialogs::DialogFactory* previous;
};

// Each test gets a fresh store with two open tasks, a shown window holding one card for each, and
// a motion over both. Pauses are ended by hand, so no test waits for real time.
class TaskMotionTest : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    s = std::make_unique<store::Store>();
    list = s->add_genre("Work").id;
    id = add("Write the report");
    other = add("Call the bank");
    window.resize(600, 400);
    central = new QWidget;
    auto* column = new QVBoxLayout(central);
    card = new TaskCard(id, central);
    column->addWidget(card);
    other_card = new TaskCard(other, central);
    column->addWidget(other_card);
    column->addStretch();
    window.setCentralWidget(central);
    // The window must be visible, as a tick in a hidden one is saved at once, without a pause.
    window.show();
    motion = new TaskMotion(&window, *s);
    // Connected last, so adding the list and the two tasks is not counted and saves starts from 0
    // in each test.
    QObject::connect(s.get(), &store::Store::changed, &window, [this] { ++saves; });
  }
  void TearDown() override {
    // The motion goes first because its destructor still saves waiting ticks to the store. A test
    // that has deleted it already leaves a null pointer here, which delete ignores.
    delete motion;
    window.hide();
    s.reset();
    StoreFixture::TearDown();
  }

  std::string add(const std::string& title) {
    store::NewTask t;
    t.genre_id = list;
    t.title = title;
    t.minutes = 30;
    return s->add_task(t).id;
  }
  // Only for a task that still exists; whether one was deleted is asked of the store directly.
  bool done(const std::string& task) { return s->task(task)->completed; }
  // Ends every running pause, oldest first, as the animation clock would.
  void end_pauses() {
    // The handler of one pause may delete pauses, so they are gathered first behind guarded
    // pointers and those that have gone are skipped. Setting the time to the full duration stops
    // an animation and emits its finished signal at once.
    QList<QPointer<QPauseAnimation>> running;
    for (auto* p : motion->findChildren<QPauseAnimation*>()) running.push_back(p);
    for (auto& p : running)
      if (p) p->setCurrentTime(p->duration());
  }
  // Counts pause objects and not waiting tasks: an untick leaves its pause running, so one task
  // can have two.
  int pauses() { return static_cast<int>(motion->findChildren<QPauseAnimation*>().size()); }
  // The leaves playing on a host, as their running animations.
  QList<QVariantAnimation*> leaves(QWidget* host) {
    // A leaf is a label placed directly on the host that carries an animation. Labels deeper down,
    // such as those inside a card, are not searched, and a label without an animation is passed
    // over.
    QList<QVariantAnimation*> out;
    for (auto* ghost : host->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
      if (auto* a = ghost->findChild<QVariantAnimation*>()) out.push_back(a);
    return out;
  }

  std::unique_ptr<store::Store> s;
  std::string list, id, other;
  QMainWindow window;
  // The window owns this widget and, through it, both cards; the motion alone is deleted by
  // TearDown.
  QWidget* central;
  TaskCard* card;
  TaskCard* other_card;
  TaskMotion* motion;
  // The number of times the store has signalled a change.
  int saves = 0;
};

TEST_F(TaskMotionTest, TickPausesThenSavesAndSlides) {
  motion->toggle(id, true);
  EXPECT_FALSE(done(id));
  EXPECT_EQ(motion->completing(), std::set<std::string>{id});
  EXPECT_EQ(pauses(), 1);
  EXPECT_EQ(motion->findChild<QPauseAnimation*>()->duration(), task_motion::COMPLETE_PAUSE_MS);
  motion->toggle(id, true);  // a second tick in the pause
  EXPECT_EQ(pauses(), 1);
  end_pauses();
  EXPECT_TRUE(done(id));
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(motion->completing().empty());
  const auto played = leaves(central);
  ASSERT_EQ(played.size(), 1);
  // Duration and curve tell the two leaves apart: 300 ms with InCubic is the slide of a completed
  // task, 230 ms with InOutCubic the shrink of a deleted one.
  EXPECT_EQ(played[0]->duration(), 300);
  EXPECT_EQ(played[0]->easingCurve().type(), QEasingCurve::InCubic);
}

TEST_F(TaskMotionTest, UntickInThePauseSavesOpenAndCancels) {
  motion->toggle(id, true);
  motion->toggle(id, false);
  EXPECT_EQ(saves, 1);  // the untick is saved at once
  EXPECT_TRUE(motion->completing().empty());
  // The pause outlives the untick, but at its end the task is no longer waiting, so nothing is
  // saved or played.
  end_pauses();
  EXPECT_FALSE(done(id));
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(leaves(central).isEmpty());
}

TEST_F(TaskMotionTest, TickUntickTickCompletesOnceAtTheFirstPauseEnd) {
  motion->toggle(id, true);
  motion->toggle(id, false);
  motion->toggle(id, true);
  EXPECT_EQ(pauses(), 2);
  // Children are listed in the order they were added, so the front one belongs to the first tick.
  // The task is waiting again through the later tick, so this earlier end completes it.
  auto first = motion->findChildren<QPauseAnimation*>().front();
  first->setCurrentTime(first->duration());
  EXPECT_TRUE(done(id));
  // One save for the untick and one for the completion; the second pause then finds nothing
  // waiting and adds none.
  EXPECT_EQ(saves, 2);
  end_pauses();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(leaves(central).size(), 1);
}

TEST_F(TaskMotionTest, HiddenWindowSavesAtOnce) {
  window.hide();
  motion->toggle(id, true);
  EXPECT_TRUE(done(id));
  EXPECT_EQ(pauses(), 0);
  EXPECT_TRUE(motion->completing().empty());
}

TEST_F(TaskMotionTest, CompletedOrDeletedElsewhereDuringThePause) {
  motion->toggle(id, true);
  motion->toggle(other, true);
  s->toggle_complete(id, true);  // another window, or a sync
  s->delete_task(other);
  // Read after the outside changes, which raise signals of their own, so that only what the ends
  // of the pauses add would show.
  const int before = saves;
  end_pauses();
  EXPECT_EQ(saves, before);
  EXPECT_TRUE(leaves(central).isEmpty());
  EXPECT_TRUE(motion->completing().empty());
}

TEST_F(TaskMotionTest, DeclinedDeleteKeepsTheWaitingTick) {
  DeleteAnswer dialogs;
  dialogs.answer = false;
  motion->toggle(id, true);
  EXPECT_FALSE(motion->delete_task(id));
  EXPECT_EQ(dialogs.asked, 1);
  EXPECT_TRUE(leaves(central).isEmpty());
  EXPECT_EQ(motion->completing(), std::set<std::string>{id});
  // The tick survived the refusal, and its pause completes the task as if nothing had been asked.
  end_pauses();
  EXPECT_TRUE(done(id));
}

TEST_F(TaskMotionTest, ConfirmedDeleteEndsTheTickAndShrinks) {
  DeleteAnswer dialogs;
  motion->toggle(id, true);
  EXPECT_TRUE(motion->delete_task(id));
  EXPECT_FALSE(s->task(id));
  EXPECT_TRUE(motion->completing().empty());
  const auto played = leaves(central);
  ASSERT_EQ(played.size(), 1);
  EXPECT_EQ(played[0]->duration(), 230);
  EXPECT_EQ(played[0]->easingCurve().type(), QEasingCurve::InOutCubic);
  end_pauses();
  // The pause of the ended tick adds no slide beside the shrink already playing.
  EXPECT_EQ(leaves(central).size(), 1);
  // A task with nothing shown is deleted all the same, with nothing to play.
  other_card->hide();
  EXPECT_TRUE(motion->delete_task(other));
  EXPECT_FALSE(s->task(other));
  // This is still the leaf of the first delete.
  EXPECT_EQ(leaves(central).size(), 1);
}

TEST_F(TaskMotionTest, CardShotsComeBeforeChipShotsAndHiddenPagesGiveNone) {
  // The chip comes first in child order; a second card sits on a page not shown.
  QMainWindow calendar;
  auto* body = new QWidget;
  auto* chip = new TaskChip(id, body);
  auto* shown = new TaskCard(id, body);
  shown->move(0, 40);
  auto* stack = new QStackedWidget(body);
  stack->move(0, 100);
  stack->addWidget(new QWidget);
  auto* page = new QWidget;
  stack->addWidget(page);
  new TaskCard(id, page);
  calendar.setCentralWidget(body);
  calendar.resize(300, 300);
  calendar.show();
  // Three widgets carry the id, but the stack shows its first, empty page, so the card on the
  // second gives no shot.
  const auto shots = task_motion::task_shots(&calendar, id);
  ASSERT_EQ(shots.size(), 2);
  // Shots are measured in global coordinates. Card and chip lie at different places and differ in
  // size, so the two checks also prove the order.
  EXPECT_EQ(shots[0].rect, QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()));
  EXPECT_EQ(shots[1].rect, QRect(chip->mapToGlobal(QPoint(0, 0)), chip->size()));
  EXPECT_TRUE(task_motion::task_shots(&calendar, "no such task").empty());
}

TEST_F(TaskMotionTest, LeavesPlayOnTheCentralWidgetElseTheWindow) {
  EXPECT_EQ(motion->host(), central);
  QMainWindow bare;
  QWidget plain;
  // Declared after their windows, both motions are destroyed before them.
  TaskMotion a(&bare, *s), b(&plain, *s);
  EXPECT_EQ(a.host(), &bare);
  EXPECT_EQ(b.host(), &plain);
  // A plain widget as window: the slide plays on it.
  new TaskCard(id, &plain);
  plain.resize(300, 100);
  plain.show();
  b.toggle(id, true);
  // The fixture's helper searches only its own motion, so the pauses of this one are ended here.
  for (auto* p : b.findChildren<QPauseAnimation*>()) p->setCurrentTime(p->duration());
  EXPECT_TRUE(done(id));
  EXPECT_EQ(leaves(&plain).size(), 1);
}

TEST_F(TaskMotionTest, ACardDeletedDuringTheSaveIsNeverTouchedAgain) {
  // The view rebuilds in the store's signal, dropping its old card later, as the views do.
  QObject::connect(s.get(), &store::Store::changed, &window, [this] {
    // The pointer is cleared at once, so a further signal does not ask for the same card again.
    if (card) {
      card->deleteLater();
      card = nullptr;
    }
  });
  motion->toggle(id, true);
  end_pauses();
  // Deferred deletes wait for an event loop, which does not run here, so they are delivered by
  // hand. The old card is destroyed now, while its leaf is still playing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(done(id));
  auto played = leaves(central);
  ASSERT_EQ(played.size(), 1);
  // Jumps to the end of the 300 ms slide; the leaf itself is gone once the deferred deletes are
  // delivered again.
  played[0]->setCurrentTime(300);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(leaves(central).isEmpty());
}

TEST_F(TaskMotionTest, WaitingTicksAreSavedWhenTheMotionGoes) {
  motion->toggle(id, true);
  motion->toggle(other, true);
  s->delete_task(other);  // gone meanwhile: skipped without a fault
  delete motion;
  // Cleared so that TearDown does not delete it a second time.
  motion = nullptr;
  EXPECT_TRUE(done(id));
}

TEST_F(TaskMotionTest, WaitingTicksAreSavedWhenTheApplicationQuits) {
  motion->toggle(id, true);
  // The signal is raised by name through the meta-object, so whatever listens to it runs while the
  // application itself goes on.
  QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
  EXPECT_TRUE(done(id));
  EXPECT_TRUE(motion->completing().empty());
  end_pauses();  // the pause then ends without effect
  EXPECT_TRUE(leaves(central).isEmpty());
}

}  // namespace

#include "test_task_motion.moc"
