// The program quits on SIGTERM, SIGINT and SIGHUP as the Quit command does, at every moment
// the driver program (signal_quit_program.cpp) stands at: status 0 within 5 s, the tick waiting
// out its pause written, both windows' places saved and the list window kept open for the next
// start, the lock file gone. A second signal during a slow quit ends the process at once. A
// signal during a first sync's merge quits as well: the merge is cut short, the library stays
// sound, and the next start finishes the sync.
#include <gtest/gtest.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>

#include <QElapsedTimer>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>
#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cloud/sign_in/auth_session.h"
#include "cloud/sign_in/session_store.h"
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

// SQLite's integrity check of a library file: "ok" when sound.
std::string integrity_of(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string out;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK)
    while (sqlite3_step(check) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
  else out = sqlite3_errmsg(db);
  sqlite3_finalize(check);
  sqlite3_close(db);
  return out;
}

const std::vector<std::pair<int, const char*>> KINDS = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

class SignalQuit : public startup_testing::StartupProgram {
 protected:
  void SetUp() override {
    previous_ = store::set_database_path([] { return paths::database_path(); });
    make_library();
  }
  void TearDown() override { store::set_database_path(previous_); }

  // A used library: no set-up sheet over the window.
  void make_library() {
    store::Store s;
    store::NewTask t;
    t.genre_id = s.genres().front().id;
    t.title = "Send the invoice";
    task_id_ = s.add_task(t).id;
  }

  void launch(QProcess& p, const char* moment, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment e = env(QStringLiteral(ORVANE_TEST_CORE_LIBRARY));
    e.insert("ORVANE_SIGNAL_MOMENT", moment);
    e.insert(extra);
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
  // Sends the signal and expects the quit: status 0 within 5 s, the lock file gone.
  void quit_by(QProcess& p, int number) {
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), number), 0);
    ASSERT_TRUE(p.waitForFinished(5000)) << "still running 5 s after the signal";
    EXPECT_LT(quitting.elapsed(), 5000);
    fprintf(stderr, "QUIT-MS %lld\n", (long long)quitting.elapsed());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(lock_file()));
  }

  store::DatabasePathFn previous_;
  std::string task_id_;
};

TEST_F(SignalQuit, EachSignalQuitsAsTheQuitCommandDoesAtEveryMoment) {
  for (const char* moment : {"start", "tick", "list", "sheet"}) {
    for (const auto& [number, name] : KINDS) {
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
      ASSERT_NO_FATAL_FAILURE(quit_by(p, number));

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

// Signed in to the test backend over TLS, a saved sign-in in the data folder and the account
// holding a list of tasks another computer pushed, so many that its merge outlasts the quit.
class SignalQuitSync : public SignalQuit {
 protected:
  static constexpr int ACCOUNT_TASKS = 15000;

  void SetUp() override {
    gateway_ = &test_backend::backend();
    gateway_->reset();
    database_.emplace(*gateway_);
    SignalQuit::SetUp();
  }
  void TearDown() override {
    SignalQuit::TearDown();
    gateway_->reset();
    database_.reset();
  }

  // A new account with its tasks, signed in here.
  void sign_in(const std::string& email) {
    const std::string user = test_backend::add_user(*gateway_, {.email = email});
    database_->query(
        "INSERT INTO public.genres (user_id, id, name, color, sort_order, updated_at) "
        "VALUES ($1, 'acct-list', 'Errands', '#3478F6', 0, '2026-01-01T09:00:00.000Z')",
        {user});
    database_->query(
        "INSERT INTO public.tasks (user_id, id, genre_id, title, description, minutes, completed, created_at, "
        "sort_order, is_project, updated_at) SELECT $1::uuid, 'acct-task-' || i, 'acct-list', 'Task ' || i, '', 30, "
        "false, '2026-01-01T09:00:00+00:00', i, false, '2026-01-01T09:00:00.000Z' FROM generate_series(1, $2::int) i",
        {user, std::to_string(ACCOUNT_TASKS)});
    const cloud::auth::Session session = cloud::auth::_session_from(test_backend::issue_session(*gateway_, user));
    cloud::auth::FileBackend(paths::support_dir() / cloud::auth::SESSION_FILE)
        .set(cloud::auth::session_record(session));
  }
  // The backend's address over TLS and its authority; no desktop keyring.
  QProcessEnvironment backend_env() const {
    QProcessEnvironment e;
    e.insert("ORVANE_SUPABASE_URL", QString::fromStdString(gateway_->tls_url()));
    e.insert("ORVANE_SUPABASE_KEY", test_backend::TEST_KEY);
    e.insert("ORVANE_SIGNAL_AUTHORITY", QString::fromStdString(test_backend::Gateway::authority_pem()));
    e.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    return e;
  }
  int account_tasks_here() {
    store::Store s;
    int n = 0;
    for (const models::Task& t : s.tasks()) n += t.id.rfind("acct-task-", 0) == 0;
    return n;
  }

  // Starts the program signed in, quits it by the signal once at `moment`, and expects the
  // library sound and its own task kept.
  void start_and_quit(const char* moment, int number) {
    QProcess p;
    launch(p, moment, backend_env());
    const std::optional<std::string> ready = wait_for_line(p, "ready");
    ASSERT_TRUE(ready) << p.readAllStandardError().toStdString() << gateway_->printed_log();
    ASSERT_NO_FATAL_FAILURE(quit_by(p, number));
    EXPECT_EQ(integrity_of(paths::database_path()), "ok");
    EXPECT_TRUE(store::Store().task(task_id_)) << "a task of the library's own was lost";
  }

  test_backend::Gateway* gateway_ = nullptr;
  std::optional<test_backend::TestDatabase> database_;
};

TEST_F(SignalQuitSync, EachSignalDuringAFirstSyncQuitsAndTheNextStartFinishesTheSync) {
  const fs::path library = paths::database_path();
  for (const auto& [number, name] : KINDS) {
    SCOPED_TRACE(name);
    // A library of its own, never synced, for each account.
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(library.string() + end);
    make_library();
    sign_in(std::string(name) + "@example.com");
    ASSERT_NO_FATAL_FAILURE(start_and_quit("sync", number));
    EXPECT_TRUE(store::Store().window_state().contains("geometry"));
    ASSERT_NO_FATAL_FAILURE(start_and_quit("synced", number));
    EXPECT_EQ(account_tasks_here(), ACCOUNT_TASKS);
  }
}

}  // namespace
