#include "core/store/file_turns.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace orvane {

namespace {

// SQLite's own automatic checkpoint starts at this many frames.
constexpr int kCheckpointFrames = 100;

// The journal keeps this many rows, about a large merge's worth; a reader further behind reads
// everything again.
constexpr std::size_t kJournalRows = 250000;

struct FileKey {
  unsigned long long device = 0, inode = 0;
  bool operator<(const FileKey& o) const { return std::pair(device, inode) < std::pair(o.device, o.inode); }
};

struct Registry {
  std::mutex mu;
  std::map<FileKey, std::weak_ptr<FileTurns>> files;
};

Registry& registry() {
  static auto* r = new Registry();  // never destroyed: libraries may close during exit
  return *r;
}

}  // namespace

void FileTurns::Held::give_back() {
  FileTurns* turns = std::exchange(turns_, nullptr);
  if (!turns) return;
  std::lock_guard<std::mutex> lock(turns->mu_);
  if (--turns->depth_ > 0) return;
  turns->holder_ = std::thread::id();
  ++turns->serving_;
  turns->cv_.notify_all();
}

FileTurns::Held FileTurns::take() {
  std::unique_lock<std::mutex> lock(mu_);
  const std::thread::id me = std::this_thread::get_id();
  if (depth_ > 0 && holder_ == me) {
    ++depth_;
    return Held(this);
  }
  const std::uint64_t ticket = next_ticket_++;
  if (ticket != serving_) {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    cv_.wait(lock, [&] { return serving_ == ticket; });
    waiting_.fetch_sub(1, std::memory_order_relaxed);
  }
  holder_ = me;
  depth_ = 1;
  turn_number_.fetch_add(1, std::memory_order_relaxed);
  return Held(this);
}

void FileTurns::note_pulled(std::string_view table, std::string id) {
  const std::uint64_t turn = turn_number();
  std::lock_guard<std::mutex> lock(mu_);
  PulledRow row{pulled_text_.size(), static_cast<std::uint32_t>(table.size()), static_cast<std::uint32_t>(id.size()),
                turn};
  pulled_text_.append(table).append(id);
  pulled_.push_back(row);
  pulled_sorted_ = false;
}

std::uint64_t FileTurns::pulled_in(std::string_view table, const std::string& id) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (pulled_.empty()) return 0;
  const std::string_view text = pulled_text_;
  const auto key = [text](const PulledRow& r) {
    return std::pair{text.substr(r.at, r.table_size), text.substr(r.at + r.table_size, r.id_size)};
  };
  if (!pulled_sorted_) {
    // By row, then by turn: the last of a row's run is its newest.
    std::sort(pulled_.begin(), pulled_.end(), [&](const PulledRow& a, const PulledRow& b) {
      const auto ka = key(a), kb = key(b);
      return ka != kb ? ka < kb : a.turn < b.turn;
    });
    pulled_sorted_ = true;
  }
  const std::pair<std::string_view, std::string_view> wanted{table, id};
  const auto past = std::upper_bound(pulled_.begin(), pulled_.end(), wanted,
                                     [&](const auto& w, const PulledRow& r) { return w < key(r); });
  if (past == pulled_.begin() || key(*std::prev(past)) != wanted) return 0;
  return std::prev(past)->turn;
}

void FileTurns::forget_pulled() {
  std::string text;
  std::vector<PulledRow> rows;
  std::lock_guard<std::mutex> lock(mu_);
  text.swap(pulled_text_);
  rows.swap(pulled_);
  pulled_sorted_ = true;
}

void FileTurns::hold_merges(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  hold_ = on;
  hold_cv_.notify_all();
}

int FileTurns::merges_at_hold() const {
  std::lock_guard<std::mutex> lock(mu_);
  return at_hold_;
}

void FileTurns::wait_while_held() {
  std::unique_lock<std::mutex> lock(mu_);
  if (!hold_) return;
  ++at_hold_;
  hold_cv_.wait(lock, [&] { return !hold_; });
  --at_hold_;
}

int FileTurns::on_commit(void* context, sqlite3* db, const char* name, int frames) {
  auto* count = static_cast<CommitCount*>(context);
  ++count->own;
  FileTurns* turns = count->turns;
  turns->commits_.fetch_add(1, std::memory_order_relaxed);
  turns->log_frames_.store(frames, std::memory_order_relaxed);
  if (frames >= kCheckpointFrames && !turns->long_write_under_way())
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

void FileTurns::on_row_written(void* context, int op, const char* db, const char* table, sqlite3_int64 rowid) {
  if (std::strcmp(db, "main") != 0) return;
  Table which;
  if (std::strcmp(table, "tasks") == 0) which = Table::tasks;
  else if (std::strcmp(table, "strikes") == 0) which = Table::strikes;
  else if (std::strcmp(table, "genres") == 0) which = Table::genres;
  else return;
  auto* turns = static_cast<FileTurns*>(context);
  std::lock_guard<std::mutex> lock(turns->journal_mu_);
  // The hook runs on the thread that writes.
  const bool by_long_write = turns->long_writer_ == std::this_thread::get_id();
  turns->journal_.push_back(Entry{++turns->journal_at_, which, rowid, by_long_write});
  if (by_long_write && which == Table::genres && op == SQLITE_INSERT) turns->long_write_lists_.push_back(rowid);
  if (turns->journal_.size() > kJournalRows) turns->journal_.pop_front();
}

std::uint64_t FileTurns::journal_at() const {
  std::lock_guard<std::mutex> lock(journal_mu_);
  return journal_at_;
}

void FileTurns::begin_long_write() {
  long_writes_.fetch_add(1);
  std::lock_guard<std::mutex> lock(journal_mu_);
  long_writer_ = std::this_thread::get_id();
  long_write_lists_.clear();
}

void FileTurns::end_long_write() {
  {
    std::lock_guard<std::mutex> lock(journal_mu_);
    if (long_writer_ == std::this_thread::get_id()) long_writer_ = std::thread::id();
  }
  long_writes_.fetch_sub(1);
}

FileTurns::Changed FileTurns::changed_after(std::uint64_t after, std::size_t most, bool leave_long_writes) const {
  Changed out;
  std::lock_guard<std::mutex> lock(journal_mu_);
  out.at = journal_at_;
  if (after >= journal_at_) return out;
  // The first entry kept is the one after `after`, or the reader has missed some.
  if (journal_.empty() || journal_.front().number > after + 1) {
    out.whole = true;
    return out;
  }
  std::unordered_set<std::int64_t> tasks, strikes;
  for (auto it = journal_.begin() + static_cast<std::ptrdiff_t>(after + 1 - journal_.front().number);
       it != journal_.end(); ++it) {
    if (leave_long_writes && it->by_long_write) {
      out.long_writes_left = true;
      continue;
    }
    switch (it->table) {
      case Table::genres: out.genres = true; break;
      case Table::tasks: tasks.insert(it->rowid); break;
      case Table::strikes: strikes.insert(it->rowid); break;
    }
    if (tasks.size() + strikes.size() > most) {
      out.whole = true;
      return out;
    }
  }
  out.tasks.assign(tasks.begin(), tasks.end());
  out.strikes.assign(strikes.begin(), strikes.end());
  if (leave_long_writes && long_writer_ != std::thread::id()) out.lists_added_by_long_write = long_write_lists_;
  return out;
}

std::shared_ptr<FileTurns> file_turns_for(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  const FileKey key{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  for (auto it = r.files.begin(); it != r.files.end();) {
    if (it->second.expired()) it = r.files.erase(it);
    else ++it;
  }
  std::weak_ptr<FileTurns>& slot = r.files[key];
  std::shared_ptr<FileTurns> turns = slot.lock();
  if (!turns) {
    turns = std::make_shared<FileTurns>();
    slot = turns;
  }
  return turns;
}

}  // namespace orvane
