// A helper process for the crash and two-process tests of snapshots and recovery: it runs one
// operation through the core and exits 0 on success, 3 on an error (printed), unless killed.
//   prepare LIB N M  a library of N tasks and a feed address, a snapshot of its first M tasks,
//                    the last tasks only in the write-ahead log (the process kills itself)
//   snapshot LIB NOW      the daily snapshot of NOW's day
//   recover LIB NOW       the recovery of LIB
//   snapshot-loop LIB K   K snapshots, one day apart
//   open-loop LIB K       K opens of LIB
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/base/json_io.h"
#include "core/commands/command_frame.h"
#include "core/store/library.h"

namespace {

using namespace orvane;

constexpr const char* kSecret = "https://calendar.example.org/private/TOKEN-5ec2e7a1/term.ics";

int fail(const std::string& what, const CoreError& err) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), err.display().c_str());
  return 3;
}

Status add_tasks(Library& lib, int from, int to) {
  for (int i = from; i < to; ++i)
    ORV_TRY(lib.conn.exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) SELECT 't" +
                          std::to_string(i) + "', id, 'task " + std::to_string(i) + "', '2030-01-01T00:00:00+00:00', " +
                          std::to_string(i) + " FROM genres LIMIT 1"));
  return {};
}

Result<CallOutput> snapshot(Library& lib, const std::string& now) {
  return lib_call(lib, "safety.daily_snapshot", json_write(Json{{"now", now}, {"keep", 1000}}));
}

int prepare(const std::string& path, int n, int m) {
  auto lib = library_open(path, "1.7.6");
  if (!lib.ok()) return fail("open", lib.error());
  Library& l = **lib;
  if (auto s = l.conn.exec(std::string("INSERT INTO feeds (id, name, url, source) VALUES ('f', 'Term', '") + kSecret +
                           "', 's'); INSERT INTO meta (key, value) VALUES ('feed_ics:f', '" + kSecret + "')");
      !s.ok())
    return fail("feed", s.error());
  if (auto s = add_tasks(l, 0, m); !s.ok()) return fail("tasks", s.error());
  if (auto s = snapshot(l, "2030-01-01T12:00:00+00:00"); !s.ok()) return fail("snapshot", s.error());
  if (auto s = l.conn.exec("PRAGMA wal_checkpoint(TRUNCATE)"); !s.ok()) return fail("checkpoint", s.error());
  if (auto s = add_tasks(l, m, n); !s.ok()) return fail("tasks", s.error());
  raise(SIGKILL);  // as a crashed application would: its newest rows only in the log
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string mode = argv[1], path = argv[2], arg = argv[3];
  if (mode == "prepare" && argc == 5) return prepare(path, std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "recover") {
    auto out = lib_call_pure("safety.recover", json_write(Json{{"path", path}, {"now", arg}}));
    return out.ok() ? 0 : fail("recover", out.error());
  }
  if (mode == "open-loop") {
    for (int i = 0; i < std::atoi(arg.c_str()); ++i)
      if (auto lib = library_open(path, "1.7.6"); !lib.ok()) return fail("open", lib.error());
    return 0;
  }
  auto lib = library_open(path, "1.7.6");
  if (!lib.ok()) return fail("open", lib.error());
  if (mode == "snapshot") {
    auto out = snapshot(**lib, arg);
    return out.ok() ? 0 : fail("snapshot", out.error());
  }
  if (mode == "snapshot-loop") {
    for (int i = 0; i < std::atoi(arg.c_str()); ++i) {
      char now[40];
      std::snprintf(now, sizeof now, "2031-%02d-%02dT12:00:00+00:00", 1 + i / 28, 1 + i % 28);
      auto out = snapshot(**lib, now);
      if (!out.ok()) return fail(now, out.error());
      if (Json::parse(out->result).is_null()) return fail(now, core_error_value("no snapshot was made"));
    }
    return 0;
  }
  return 2;
}
