// The Orvane program with a driver for the signal tests: ORVANE_SIGNAL_MOMENT says where it
// stands when it writes "ready" on standard output, for the test to send its signal then.
//   start   during the start, before the window is built
//   tick    a list window open and both windows moved, the first task's check just clicked
//   list    a list window open and both windows moved
//   sheet   the same with a message sheet open over the main window
//   slow    the same, its quit held for a minute by a slow listener ("quitting" once in it)
// The ready line names the places: "ready main=X,Y,W,H list=ID:X,Y,W,H".
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "program/app.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"

namespace {

OrvaneApplication* application() { return qobject_cast<OrvaneApplication*>(QCoreApplication::instance()); }

void say(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

std::string place(const QWidget& w) {
  const QRect g = w.geometry();
  return std::to_string(g.x()) + "," + std::to_string(g.y()) + "," + std::to_string(g.width()) + "," +
         std::to_string(g.height());
}

TaskCard* visible_card(QWidget& window) {
  for (TaskCard* card : window.findChildren<TaskCard*>())
    if (card->isVisible() && !card->property("taskId").toString().isEmpty()) return card;
  return nullptr;
}

void drive(const QByteArray& moment) {
  app::AppRuntime& runtime = application()->runtime();
  main_window::MainWindow& main = *runtime.main;
  const std::string genre = runtime.store->genres().front().id;
  runtime.open_genre_window(genre);
  QWidget& list = *runtime.genre_windows.at(genre);
  main.move(main.x() + 31, main.y() + 17);
  list.setGeometry(QRect(list.x() + 43, list.y() + 29, list.width() + 10, list.height() + 10));
  const std::string ready = "ready main=" + place(main) + " list=" + genre + ":" + place(list);
  if (moment == "tick") {
    TaskCard* card = visible_card(main);
    if (!card) return say("no card to tick");
    QTest::mouseClick(card->check(), Qt::LeftButton);
    return say(ready);
  }
  if (moment == "sheet") {
    QTimer::singleShot(0, [ready] { say(ready); });
    main._about();
    return;
  }
  if (moment == "slow") {
    QObject::connect(application(), &QCoreApplication::aboutToQuit, [] {
      say("quitting");
      std::this_thread::sleep_for(std::chrono::minutes(1));
    });
  }
  say(ready);
}

void arm() {
  const QByteArray moment = qgetenv("ORVANE_SIGNAL_MOMENT");
  if (moment == "start") return say("ready");
  // Once the window is up and has settled.
  QTimer::singleShot(1500, [moment] { drive(moment); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)

int main(int argc, char** argv) { return app::run(argc, argv); }
