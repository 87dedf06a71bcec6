/*
 * Lets the threads that write one library file go one at a time, by ticket, and keeps what they
 * share under the same mutex, with atomics for what is read without it. A thread takes a ticket
 * and sleeps until it is served; giving back the outermost hold serves the next. Objects are found
 * by device and inode, so two paths to one file meet in one object. Held turns and read marks
 * point to it without owning it, so the shared pointer must outlive them.
 */
#include "core/store/file_turns.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace orvane {

namespace {

struct FileKey {
  unsigned long long device = 0, inode = 0;
  bool operator<(const FileKey& o) const { return std::pair(device, inode) < std::pair(o.device, o.inode); }
};

// Weak pointers, so an entry does not keep its object alive: the shared state goes with the last
// library object that uses it.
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
  // Emptied first, so that the destructor does nothing after an explicit give back.
  FileTurns* turns = std::exchange(turns_, nullptr);
  if (!turns) return;
  std::lock_guard<std::mutex> lock(turns->mu_);
  if (--turns->depth_ > 0) return;
  turns->holder_ = std::thread::id();
  ++turns->serving_;
  // All waiters share one condition and only the holder of the next ticket may go on; waking a
  // single thread could pick another and leave the turn unused.
  turns->cv_.notify_all();
}

FileTurns::Held FileTurns::take() {
  std::unique_lock<std::mutex> lock(mu_);
  const std::thread::id me = std::this_thread::get_id();
  // A nested take draws no ticket, since it would wait for a turn that this thread itself holds.
  // The turn number stays the same.
  if (depth_ > 0 && holder_ == me) {
    ++depth_;
    return Held(this);
  }
  // While ticket 4 is served, the next two threads draw 5 and 6, and giving back moves serving_ to
  // 5. The very first ticket equals serving_ and goes straight through.
  const std::uint64_t ticket = next_ticket_++;
  if (ticket != serving_) {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    cv_.wait(lock, [&] { return serving_ == ticket; });
    waiting_.fetch_sub(1, std::memory_order_relaxed);
  }
  holder_ = me;
  depth_ = 1;
  // The first turn is number 1, which leaves 0 free to mean "no merge" in pulled_in.
  turn_number_.fetch_add(1, std::memory_order_relaxed);
  return Held(this);
}

void FileTurns::note_pulled(std::string_view table, std::string id) {
  const std::uint64_t turn = turn_number();
  std::lock_guard<std::mutex> lock(mu_);
  // Stores an offset rather than a view, because appending may move the text.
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
  // Lands just past the row's run, so the entry before it is the newest if it is the same row:
  // with turns 3 and 7 for one id, it answers 7.
  const auto past = std::upper_bound(pulled_.begin(), pulled_.end(), wanted,
                                     [&](const auto& w, const PulledRow& r) { return w < key(r); });
  if (past == pulled_.begin() || key(*std::prev(past)) != wanted) return 0;
  return std::prev(past)->turn;
}

void FileTurns::forget_pulled() {
  // Declared before the lock and so destroyed after it: the old blocks are freed once the mutex is
  // released.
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
  // Waiting releases the mutex, so merges_at_hold can see the count meanwhile.
  hold_cv_.wait(lock, [&] { return !hold_; });
  --at_hold_;
}

int FileTurns::on_commit(void* context, sqlite3* db, const char* name, int frames) {
  auto* turns = static_cast<FileTurns*>(context);
  turns->log_frames_.store(frames, std::memory_order_relaxed);
  // The passive mode waits for no reader or writer. Its result is ignored because the commit is
  // already done, and an error from this hook would surface as the commit's own.
  if (frames >= kCheckpointFrames && !turns->long_write_under_way() && !turns->folding())
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

void FileTurns::ReadMark::set(FileTurns& turns, std::uint64_t at) {
  // The old mark goes before the new object is locked, so two of these mutexes are never held
  // together here.
  if (turns_ != &turns) clear();
  turns_ = &turns;
  std::lock_guard<std::mutex> lock(turns.mu_);
  turns.read_marks_[this] = at;
}

void FileTurns::ReadMark::clear() {
  FileTurns* turns = std::exchange(turns_, nullptr);
  if (!turns) return;
  std::lock_guard<std::mutex> lock(turns->mu_);
  turns->read_marks_.erase(this);
}

std::optional<std::uint64_t> FileTurns::oldest_read() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::optional<std::uint64_t> oldest;
  for (const auto& [mark, at] : read_marks_)
    if (!oldest || at < *oldest) oldest = at;
  return oldest;
}

std::shared_ptr<FileTurns> file_turns_for(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  const FileKey key{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  Registry& r = registry();
  // Held through lookup and creation, so that two threads opening the same file at once get the
  // same object.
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
