// The program quits on SIGTERM, SIGINT and SIGHUP as the Quit command does, at every moment
// the driver program (signal_quit_program.cpp) stands at: status 0 within 5 s, the tick waiting
// out its pause written, both windows' places saved and the list window kept open for the next
// start, the lock file gone. A second signal during a slow quit ends the process at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "seam/store.h"
#include "system/paths.h"
#include <test_locations.h>
#include "tests/program/startup_program_support.h"

namespace {

namespace fs = std::filesystem;

struct Places {
  std::vector<double> main, list;
  std::string list_id;
};

std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(std::stod(text.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

class SignalQuit : public startup_testing::StartupProgram {
 protected:
  void SetUp() override {
    previous_ = store::set_database_path([] { return paths::database_path(); });
    // A used library: no set-up sheet over the window.
    store::Store s;
    store::NewTask t;
    t.genre_id = s.genres().front().id;
    t.title = "Send the invoice";
    task_id_ = s.add_task(t).id;
  }
  void TearDown() override { store::set_database_path(previous_); }

  void launch(QProcess& p, const char* moment) {
    QProcessEnvironment e = env(QStringLiteral(ORVANE_TEST_CORE_LIBRARY));
    e.insert("ORVANE_SIGNAL_MOMENT", moment);
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ORVANE_SIGNAL_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(10000));
  }
  // The driver's line starting with `word`, read from its standard output.
  static std::optional<std::string> wait_for_line(QProcess& p, const std::string& word, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      while (p.canReadLine()) {
        const std::string line = p.readLine().trimmed().toStdString();
        if (line.rfind(word, 0) == 0) return line;
      }
      if (p.state() != QProcess::Running) return std::nullopt;
      p.waitForReadyRead(100);
    }
    return std::nullopt;
  }
  static Places places_of(const std::string& ready) {
    static const std::regex shape(R"(ready main=([-0-9,]+) list=([^:]+):([-0-9,]+))");
    std::smatch m;
    Places out;
    if (!std::regex_match(ready, m, shape)) return out;
    out.main = numbers(m[1]);
    out.list_id = m[2];
    out.list = numbers(m[3]);
    return out;
  }
  fs::path lock_file() const { return paths::support_dir() / "orvane.lock"; }

  store::DatabasePathFn previous_;
  std::string task_id_;
};

TEST_F(SignalQuit, EachSignalQuitsAsTheQuitCommandDoesAtEveryMoment) {
  const std::vector<std::pair<int, const char*>> kinds = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const char* moment : {"start", "tick", "list", "sheet"}) {
    for (const auto& [number, name] : kinds) {
      SCOPED_TRACE(std::string(moment) + " " + name);
      {
        // The task open again and no places: each run must write its own.
        store::Store s;
        s.toggle_complete(task_id_, false);
        s.set_window_state(corebridge::Json::object());
      }
      QProcess p;
      launch(p, moment);
      const std::optional<std::string> ready = wait_for_line(p, "ready");
      ASSERT_TRUE(ready) << p.readAllStandardError().toStdString();
      QElapsedTimer quitting;
      quitting.start();
      ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), number), 0);
      ASSERT_TRUE(p.waitForFinished(5000)) << "still running 5 s after the signal";
      EXPECT_LT(quitting.elapsed(), 5000);
      EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(p.exitCode(), 0);
      EXPECT_FALSE(fs::exists(lock_file()));

      store::Store s;
      const corebridge::Json state = s.window_state();
      // The main window closed as at a quit, saving its place; at the start it had only just appeared.
      ASSERT_TRUE(state.contains("geometry")) << state.dump();
      if (std::string(moment) == "start") continue;
      const Places shown = places_of(*ready);
      ASSERT_EQ(shown.main.size(), 4u) << *ready;
      EXPECT_EQ(state["geometry"].get<std::vector<double>>(), shown.main);
      const std::optional<models::Genre> list = s.genre(shown.list_id);
      ASSERT_TRUE(list);
      EXPECT_TRUE(list->window_open);
      EXPECT_EQ((std::vector<double>{double(list->win_x.value_or(-1)), double(list->win_y.value_or(-1)),
                                     double(list->win_w.value_or(-1)), double(list->win_h.value_or(-1))}),
                shown.list);
      // The tick was still in its pause when the signal came.
      const std::optional<models::Task> task = s.task(task_id_);
      ASSERT_TRUE(task);
      EXPECT_EQ(task->completed, std::string(moment) == "tick");
    }
  }
}

TEST_F(SignalQuit, ASecondSignalDuringASlowQuitEndsTheProcessAtOnce) {
  QProcess p;
  launch(p, "slow");
  ASSERT_TRUE(wait_for_line(p, "ready"));
  ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
  ASSERT_TRUE(wait_for_line(p, "quitting", 10000));
  QElapsedTimer ending;
  ending.start();
  ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGINT), 0);
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_LT(ending.elapsed(), 2000);
  EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
}

}  // namespace
