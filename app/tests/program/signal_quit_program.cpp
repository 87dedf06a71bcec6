// The Orvane program with a driver for the signal tests: ORVANE_SIGNAL_MOMENT says where it
// stands when it writes "ready" on standard output, for the test to send its signal then.
//   start   during the start, before the window is built
//   tick    a list window open and both windows moved, the first task's check just clicked
//   list    a list window open and both windows moved
//   sheet   the same with a message sheet open over the main window
//   slow    the same, its quit held for a minute by a slow listener ("quitting" once in it)
//   sync    signed in, its first sync's merge held between two steps until the quit begins
//   synced  signed in, once a sync has ended ("sync failed: ..." if it failed)
// The ready line names the places: "ready main=X,Y,W,H list=ID:X,Y,W,H" ("ready" alone at the
// start and in a sync). ORVANE_SIGNAL_AUTHORITY, when set, holds a PEM text the TLS trust list
// takes in: the test backend's authority.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "cloud/http/http_trust.h"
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

// Calls `done` on the loop once `ready` holds, asking again every 20 ms.
void when(std::function<bool()> ready, std::function<void()> done) {
  auto* poll = new QTimer(application());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, ready = std::move(ready), done = std::move(done)] {
    if (!ready()) return;
    poll->deleteLater();
    poll->stop();
    done();
  });
  poll->start(20);
}

void drive_sync(const QByteArray& moment) {
  app::AppRuntime& runtime = application()->runtime();
  store::Store& store = *runtime.store;
  if (moment == "sync") {
    // Before the sync starts: its merge waits at its first step's end, and goes on once the
    // quit has begun, as a long one would.
    store._quiet("test.hold_merges", {{"hold", true}});
    QObject::connect(application(), &QCoreApplication::aboutToQuit, [&store] {
      store._quiet("test.hold_merges", {{"hold", false}});
    });
    return when([&store] { return store._quiet("test.merges_at_hold") == 1; }, [] { say("ready"); });
  }
  app::CloudApi* cloud = runtime.cloud;
  if (!cloud) return say("sync failed: no account service");
  when(
      [cloud, &store] {
        return !cloud->syncing() && (!cloud->error().isEmpty() || store.get_meta("sync_cursors").has_value());
      },
      [cloud] { say(cloud->error().isEmpty() ? "ready" : "sync failed: " + cloud->error().toStdString()); });
}

void arm() {
  const QByteArray authority = qgetenv("ORVANE_SIGNAL_AUTHORITY");
  if (!authority.isEmpty() && !cloud::http::trust_extra(authority.toStdString())) return say("no authority");
  const QByteArray moment = qgetenv("ORVANE_SIGNAL_MOMENT");
  if (moment == "start") return say("ready");
  if (moment == "sync" || moment == "synced") {
    QTimer::singleShot(0, [moment] { drive_sync(moment); });
    return;
  }
  // Once the window is up and has settled.
  QTimer::singleShot(1500, [moment] { drive(moment); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)

int main(int argc, char** argv) { return app::run(argc, argv); }
