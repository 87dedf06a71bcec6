// Refreshing a parsed calendar of 2,000 items against a library of 10,000 tasks and 500
// links, and suggesting tasks for an item over those 10,000 tasks. The parse itself is
// excluded: every iteration runs within the minute the parse cache keys on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/commands/command_frame.h"
#include "core/feeds/feed_ids.h"
#include "core/store/library.h"
#include "core/store/store_genres.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// The same instant goes into every call as "now", which keeps all iterations in one minute however
// long the run takes.
constexpr const char* kNow = "2026-03-01T10:00:00+01:00";
constexpr int kItems = 2000;
constexpr int kTasks = 10000;
constexpr int kLinks = 500;

// Pads to two digits for dates and times: 7 gives "07", 12 gives "12". It expects values from 0 to
// 99.
std::string two(int v) { return std::string(v < 10 ? "0" : "").append(std::to_string(v)); }

std::string calendar() {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Bench\r\n";
  for (int i = 0; i < kItems; ++i) {
    // Days run from 2 to 28 and hours from 8 to 17, so every date is valid in March. Item 1001
    // gets day 4 and hour 9, written as 20260304T091500Z.
    int day = 2 + i % 27, hour = 8 + i % 10;
    out += "BEGIN:VEVENT\r\nUID:item-" + std::to_string(i) + "\r\nSUMMARY:Assignment " + std::to_string(i) +
           " reading notes\r\nDTSTART:202603" + two(day) + "T" + two(hour) + "1500Z\r\nDESCRIPTION:Chapter " +
           std::to_string(i) + "\r\nEND:VEVENT\r\n";
  }
  return out + "END:VCALENDAR\r\n";
}

struct Fixture {
  fs::path dir;
  std::unique_ptr<Library> lib;
  std::string feed_id;
  std::string sync_args;

  Fixture() {
    char pattern[] = "/tmp/orvane-bench-feeds-XXXXXX";
    dir = mkdtemp(pattern);
    auto opened = library_open(dir / "bench.db", "1.7.6");
    if (!opened.ok()) std::abort();
    lib = std::move(opened).value();
    std::string genre = db_starter_list_id("Personal");
    // One transaction around all the inserts, so that SQLite does not commit 10,000 times while
    // the fixture is built.
    run("BEGIN");
    for (int i = 0; i < kTasks; ++i) {
      int day = 1 + i % 28;
      run("INSERT INTO tasks (id, genre_id, title, due_at, created_at, sort_order) VALUES ('t" + std::to_string(i) +
          "', '" + genre + "', 'Assignment " + std::to_string(i) + " notes', '2026-03-" + two(day) +
          "T18:00:00+01:00', '2026-01-01T00:00:00+00:00', " + std::to_string(i) + ")");
    }
    run("COMMIT");
    std::string text = calendar();
    Json add = {{"url", "https://cal.example.org/bench.ics"}, {"ics", text}, {"now", kNow}};
    auto added = lib_call(*lib, "feeds.add", json_write(add));
    if (!added.ok()) std::abort();
    // The id comes from the answer to feeds.add, so the feed has to be added before the link rows
    // and sync_args, which both carry it.
    feed_id = Json::parse(added->result)["feed"]["id"];
    run("BEGIN");
    for (int i = 0; i < kLinks; ++i) {
      // Every fourth item is linked to every twentieth task: link 499 joins item-1996 to t9980,
      // both still within the 2,000 items and 10,000 tasks.
      std::string key = "item-" + std::to_string(i * 4);
      run("INSERT INTO feed_links (id, kind, source, item_key, feed_id, task_id) VALUES ('" +
          feeds_link_id("link", "cal.example.org", key) + "', 'link', 'cal.example.org', '" + key + "', '" + feed_id +
          "', 't" + std::to_string(i * 20) + "')");
    }
    run("COMMIT");
    // Written out once here, so the timed loop does not pay for building this large argument text.
    sync_args = json_write(Json{{"id", feed_id}, {"now", kNow}, {"ics", text}});
    // The first refresh takes the links' values in; later ones are the steady state.
    if (!lib_call(*lib, "feeds.sync", sync_args).ok()) std::abort();
  }
  // The library is closed before its folder is deleted. The error_code form keeps a failed removal
  // from throwing out of the destructor.
  ~Fixture() {
    lib.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Aborts on any SQL failure, as a partly filled library would give timings for the wrong amount
  // of work.
  void run(const std::string& sql) {
    if (!lib->conn.exec(sql).ok()) std::abort();
  }
};

// Built on first use and shared by both benchmarks, including repeated calls of one function while
// the iteration count is being settled. The costly setup therefore runs once, and outside the
// timed loops.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_FeedsSync(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto out = lib_call(*f.lib, "feeds.sync", f.sync_args);
    if (!out.ok()) state.SkipWithError("feeds.sync failed");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_FeedsSync)->Unit(benchmark::kMillisecond);

void BM_FeedsSuggest(benchmark::State& state) {
  Fixture& f = fixture();
  // The fixture links only items whose number is a multiple of 4, so it gives item-1001 no link.
  // Its title, "Assignment 1001 reading notes", has a near match in the task "Assignment 1001
  // notes".
  const std::string args = json_write(Json{{"id", f.feed_id}, {"now", kNow}, {"key", "item-1001"}});
  for (auto _ : state) {
    auto out = lib_call(*f.lib, "feeds.suggest", args);
    if (!out.ok()) state.SkipWithError("feeds.suggest failed");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_FeedsSuggest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
