/*
 * Sets up, finds and stops a PostgreSQL server that keeps its data, log and socket in one folder.
 * setup and cleanup handle a server that outlives the calling process, so they find an earlier one
 * through the pid file in that folder. process() either attaches to such a running server or has a
 * keeper thread start a child that ends with this process. Both ways of starting run initdb,
 * spawn, wait_ready and make_template in that order, since each step needs what the one before it
 * made. Child carries the state shared with the keeper, under its mutex.
 */
#include "pg_server.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "pg.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace test_backend {

namespace {

// The owner's pid follows the prefix, as in orvane-pg-direct-4711, and remove_stale reads it back
// from there.
constexpr const char* DIRECT_PREFIX = "orvane-pg-direct-";
// The process that ran the fixture's set-up (the ctest run), in the folder.
constexpr const char* RUN_FILE = "run.pid";

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("test backend server: " + what); }

// Who runs initdb and postgres: this user, or the package's "postgres" user when we are root
// (both refuse to run as root).
struct RunAs {
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

RunAs run_as() {
  RunAs r;
  if (geteuid() != 0) return r;
  passwd* pw = getpwnam("postgres");
  if (pw == nullptr) fail("running as root, but there is no \"postgres\" user (the postgresql-15 package makes it)");
  r.change = true;
  r.uid = pw->pw_uid;
  r.gid = pw->pw_gid;
  int count = 16;
  r.groups.resize(static_cast<std::size_t>(count));
  // When 16 places are too few, getgrouplist fails and leaves the needed number in count, so the
  // second call has room; the last resize trims the list to what was filled.
  if (getgrouplist(pw->pw_name, pw->pw_gid, r.groups.data(), &count) < 0) {
    r.groups.resize(static_cast<std::size_t>(count));
    getgrouplist(pw->pw_name, pw->pw_gid, r.groups.data(), &count);
  }
  r.groups.resize(static_cast<std::size_t>(count));
  return r;
}

std::string bin(const char* program) { return std::string(ORVANE_PG_BINDIR) + "/" + program; }

enum class Tie { Wait, Detached, DiesWithParent };

// Starts `argv` with its output in `log`; only async-signal-safe calls between fork and exec.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log, const RunAs& as, Tie tie) {
  // The argument array is built before the fork, because allocating memory in the child of a
  // threaded process could deadlock.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out < 0) fail("cannot open " + log.string() + ": " + std::strerror(errno));
  if (as.change && ::fchown(out, as.uid, as.gid) != 0) {
    ::close(out);
    fail("cannot hand " + log.string() + " to the postgres user");
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out);
    fail(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // A session of its own keeps the server clear of signals sent to the caller's terminal group.
    if (tie == Tie::Detached) ::setsid();
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close_range(3, ~0U, 0);
    if (as.change) {
      // Groups and gid go first, since after setuid the process may no longer change them.
      if (::setgroups(as.groups.size(), as.groups.data()) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0) {
        ::_exit(126);
      }
    }
    if (tie == Tie::DiesWithParent) {
      // After the user change, which clears it. SIGQUIT: the server's immediate shut-down,
      // which takes its own children along.
      ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
      // If the parent died before prctl ran, no signal will come; the child then has a new parent
      // and ends itself.
      if (::getppid() != parent) ::_exit(125);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out);
  return pid;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string tail(const fs::path& log) {
  const std::string text = read_file(log);
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

bool alive(pid_t pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  // A zombie nobody has reaped yet is gone for our purposes.
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may hold one itself, so the last one counts: in "12
  // (a) b) Z 1" the state Z is two places after it. Without a readable stat the process counts as
  // alive.
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

// The command line of a process, its arguments joined by spaces.
std::string command_line(pid_t pid) {
  std::string text = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

// Stops the server a pid file in `dir` names, when that process is a postgres of this folder.
void stop_server_in(const fs::path& dir) {
  const pid_t pid = postmaster_of(dir);
  if (pid == 0 || !alive(pid)) return;
  if (command_line(pid).find((dir / "data").string()) == std::string::npos) return;  // a reused pid
  ::kill(pid, SIGQUIT);
  // SIGQUIT gets up to 10 s; after SIGKILL the wait runs to 15 s from the start. A process still
  // there then is an error, so callers do not remove the folder under a live server.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (alive(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  if (alive(pid)) {
    ::kill(pid, SIGKILL);
    while (alive(pid) && std::chrono::steady_clock::now() < deadline + 5s) std::this_thread::sleep_for(10ms);
  }
  if (alive(pid)) fail("the server " + std::to_string(pid) + " in " + dir.string() + " does not stop");
}

void make_private_dir(const fs::path& dir, const RunAs& as) {
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  if (as.change && ::chown(dir.c_str(), as.uid, as.gid) != 0) fail("cannot hand " + dir.string() + " to postgres");
}

void wait_exit(pid_t pid, const fs::path& log, const char* what) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(std::string(what) + " failed:\n" + tail(log));
}

void initdb(const fs::path& dir, const RunAs& as) {
  make_private_dir(dir, as);
  const fs::path log = dir / "initdb.log";
  const pid_t pid = spawn({bin("initdb"), "-D", (dir / "data").string(), "-U", "postgres", "-A", "trust", "-E", "UTF8",
                           "--locale=C", "--no-sync", "--no-instructions"},
                          log, as, Tie::Wait);
  wait_exit(pid, log, "initdb");
}

std::vector<std::string> server_command(const fs::path& dir) {
  // An empty listen_addresses leaves out TCP, and -k puts the socket in the folder that conninfo
  // names as host. With fsync and its companions off, commits do not wait for the disk, so the
  // data may not survive a system crash.
  return {bin("postgres"),
          "-D", (dir / "data").string(),
          "-k", dir.string(),
          "-c", "listen_addresses=",
          "-c", "fsync=off",
          "-c", "synchronous_commit=off",
          "-c", "full_page_writes=off",
          "-c", "timezone=UTC",
          "-c", "log_timezone=UTC",
          "-c", "max_connections=300",
          "-c", "unix_socket_permissions=0700"};
}

// Waits until the server answers; `ended` tells whether it has already gone.
template <typename Ended>
void wait_ready(const fs::path& dir, const fs::path& log, Ended ended) {
  const std::string info = pg::conninfo(dir.string(), "postgres");
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // PQping needs no login and reports OK only once connections are accepted, so a server still
  // starting up is polled every 5 ms. A server that has ended is reported at once instead of after
  // 30 s.
  while (PQping(info.c_str()) != PQPING_OK) {
    if (ended()) fail("postgres ended at start:\n" + tail(log));
    if (std::chrono::steady_clock::now() > deadline) fail("postgres did not answer within 30 s:\n" + tail(log));
    std::this_thread::sleep_for(5ms);
  }
}

// The schema's connection closes before the last step, because PostgreSQL copies a template only
// while nobody else is connected to it. The ALTER runs from the postgres database, since a session
// cannot shut connections off for the database it is in.
void make_template(const fs::path& dir) {
  {
    pg::Connection admin = pg::connect(pg::conninfo(dir.string(), "postgres"));
    pg::exec(admin.get(), std::string("CREATE DATABASE ") + TEMPLATE_DATABASE);
  }
  {
    pg::Connection conn = pg::connect(pg::conninfo(dir.string(), TEMPLATE_DATABASE));
    const std::string schema = read_file(ORVANE_TEST_BACKEND_SCHEMA);
    if (schema.empty()) fail(std::string("cannot read ") + ORVANE_TEST_BACKEND_SCHEMA);
    pg::run_script(conn.get(), schema);
  }
  pg::Connection admin = pg::connect(pg::conninfo(dir.string(), "postgres"));
  pg::exec(admin.get(), std::string("ALTER DATABASE ") + TEMPLATE_DATABASE + " WITH IS_TEMPLATE true ALLOW_CONNECTIONS false");
}

}  // namespace

pid_t postmaster_of(const fs::path& dir) {
  std::ifstream in(dir / "data" / "postmaster.pid");
  long pid = 0;
  if (!(in >> pid) || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

void PgServer::setup(const fs::path& dir) {
  // The run that set the folder up (ctest, this program's parent) may still be going: its
  // server is in use, not left behind.
  std::ifstream owner_file(dir / RUN_FILE);
  long owner = 0;
  // A second set-up under the same ctest passes, as the recorded pid equals getppid(). The command
  // line must name ctest, so a reused pid does not block the set-up.
  if (owner_file >> owner && owner > 0 && owner != ::getppid() && alive(static_cast<pid_t>(owner)) &&
      command_line(static_cast<pid_t>(owner)).find("ctest") != std::string::npos) {
    fail("the run " + std::to_string(owner) + " still uses " + dir.string() + "; let it finish first");
  }
  // The pid file lies in the folder, so the server has to be stopped before the folder goes.
  stop_server_in(dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) fail("cannot remove " + dir.string() + ": " + ec.message());
  const RunAs as = run_as();
  initdb(dir, as);
  const fs::path log = dir / "server.log";
  const pid_t pid = spawn(server_command(dir), log, as, Tie::Detached);
  // The server is still a child of this process here, so waitpid with WNOHANG tells, without
  // blocking, whether it has ended.
  wait_ready(dir, log, [pid] {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
  });
  make_template(dir);
  std::ofstream(dir / RUN_FILE) << ::getppid() << "\n";
}

void PgServer::cleanup(const fs::path& dir) {
  stop_server_in(dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) fail("cannot remove " + dir.string() + ": " + ec.message());
}

void PgServer::remove_stale() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(DIRECT_PREFIX, 0) != 0) continue;
    const long owner = std::strtol(name.c_str() + std::strlen(DIRECT_PREFIX), nullptr, 10);
    // Only a pid that certainly does not exist, ESRCH, lets the folder go; a name without a number
    // gives 0 and is skipped.
    if (owner <= 0 || owner == ::getpid() || ::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    try {
      stop_server_in(entry.path());
      std::error_code gone;
      fs::remove_all(entry.path(), gone);
    } catch (const std::exception&) {
      // Someone else's folder, or a server that will not stop: left for its owner.
    }
  }
}

// The server this process started: its keeper thread forked it and waits for it, so that the
// server's parent-death signal fires with the keeper, that is with the process.
struct PgServer::Child {
  // Compared in the destructor to recognise a copy made by fork, where the keeper thread does not
  // exist.
  pid_t owner = ::getpid();
  pid_t pid = 0;
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool exited = false;
  std::string failure;
  std::thread keeper;
};

PgServer::PgServer(fs::path dir) : dir_(std::move(dir)) {}

PgServer::~PgServer() {
  if (child_ == nullptr || child_->owner != ::getpid()) return;  // a forked copy stops nothing
  if (child_->pid > 0) ::kill(child_->pid, SIGQUIT);
  {
    std::unique_lock lock(child_->mutex);
    // The keeper sets exited after reaping the server; past 10 s SIGKILL makes its waitpid return,
    // so the join below can finish.
    if (!child_->changed.wait_for(lock, 10s, [&] { return child_->exited; })) ::kill(child_->pid, SIGKILL);
  }
  child_->keeper.join();
  delete child_;
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string PgServer::conninfo(const std::string& database) const { return pg::conninfo(dir_.string(), database); }

pid_t PgServer::postmaster() const { return postmaster_of(dir_); }

PgServer& PgServer::process() {
  // Made once, on the first call; if the function throws, the next call tries again. The
  // destructor at exit stops only a server from start_child, as child_ stays null for one given by
  // the environment.
  static const std::unique_ptr<PgServer> server = [] {
    if (const char* given = std::getenv("ORVANE_TEST_PG_DIR"); given != nullptr && given[0] != '\0') {
      std::unique_ptr<PgServer> run(new PgServer(fs::path(given)));
      if (PQping(run->conninfo("postgres").c_str()) != PQPING_OK) {
        fail(std::string("no server answers in ") + given + " (the ctest fixture backend_server_setup starts it)");
      }
      return run;
    }
    remove_stale();
    std::unique_ptr<PgServer> own(new PgServer(fs::temp_directory_path() / (DIRECT_PREFIX + std::to_string(::getpid()))));
    own->start_child();
    return own;
  }();
  return *server;
}

void PgServer::start_child() {
  const RunAs as = run_as();
  std::error_code ec;
  fs::remove_all(dir_, ec);
  initdb(dir_, as);
  const fs::path log = dir_ / "server.log";
  child_ = new Child();
  Child* child = child_;
  child->keeper = std::thread([child, as, log, command = server_command(dir_)] {
    pid_t pid = 0;
    std::string failure;
    try {
      pid = spawn(command, log, as, Tie::DiesWithParent);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    {
      std::lock_guard lock(child->mutex);
      child->pid = pid;
      child->failure = failure;
      child->started = true;
      // With no process there is nothing to wait for, so the destructor goes straight to the join.
      child->exited = pid == 0;
    }
    child->changed.notify_all();
    if (pid == 0) return;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
      std::lock_guard lock(child->mutex);
      child->exited = true;
    }
    child->changed.notify_all();
  });
  {
    std::unique_lock lock(child->mutex);
    child->changed.wait(lock, [&] { return child->started; });
    if (!child->failure.empty()) fail(child->failure);
  }
  // The keeper does the waitpid, so this asks its flag rather than reaping the child here.
  wait_ready(dir_, log, [child] {
    std::lock_guard lock(child->mutex);
    return child->exited;
  });
  make_template(dir_);
}

}  // namespace test_backend
