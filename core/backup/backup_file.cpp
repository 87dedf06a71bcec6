#include "core/backup/backup_file.h"

#include <openssl/evp.h>

#include <cstdio>
#include <istream>
#include <optional>
#include <streambuf>

#include "core/base/file_read.h"

namespace orvane {

namespace {

using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

enum class Role { Other, Root, Lists, Entry, Tasks };

// One open array or object of the text, above the task entries.
struct Frame {
  Role role = Role::Other;
  std::size_t count = 0;       // elements so far (arrays)
  std::string key;             // the last key (the top level and list entries only)
  std::size_t index = 0;       // a list entry's place in its "lists"
  std::string name;            // a list entry's "name", when a text
  std::size_t tasks_seen = 0;  // a list entry's "tasks" keys so far
  bool kept = true;            // a "lists", list entry or "tasks" the parsed object keeps
};

class Scanner {
 public:
  Scanner(BackupScan& out, BackupScanVisitor& visitor, const BackupLayout* known)
      : dom_(out.skeleton, false), out_(out), visitor_(visitor), known_(known) {}

  bool null() {
    return value([](Dom& d) { return d.null(); });
  }
  bool boolean(bool v) {
    return value([v](Dom& d) { return d.boolean(v); });
  }
  bool number_integer(Json::number_integer_t v) {
    return value([v](Dom& d) { return d.number_integer(v); });
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    return value([v](Dom& d) { return d.number_unsigned(v); });
  }
  bool number_float(Json::number_float_t v, const Json::string_t& raw) {
    return value([v, &raw](Dom& d) { return d.number_float(v, raw); });
  }
  bool string(Json::string_t& v) {
    if (!task_dom_ && !frames_.empty() && frames_.back().role == Role::Entry && frames_.back().key == "name")
      frames_.back().name = v;
    return value([&v](Dom& d) { return d.string(v); });
  }
  bool binary(Json::binary_t& v) {
    return value([&v](Dom& d) { return d.binary(v); });
  }
  bool start_object(std::size_t n) { return open(true, n); }
  bool start_array(std::size_t n) { return open(false, n); }
  bool end_object() { return close(true); }
  bool end_array() { return close(false); }
  bool key(Json::string_t& k) {
    if (task_dom_) return task_dom_->key(k);
    Frame& f = frames_.back();
    if (f.role == Role::Root) {
      f.key = k;
      if (k == "lists") {
        ++lists_seen_;
        if (!known_) out_.layout.tasks_members.clear();
      }
    } else if (f.role == Role::Entry) {
      f.key = k;
      if (k == "tasks") {
        ++f.tasks_seen;
        if (!known_) ++out_.layout.tasks_members[f.index];
      }
    }
    return dom_.key(k);
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = core_error_value("It isn't readable JSON (" + json_parse_error_text(e.what()) + ").");
    text_fault_ = true;
    return false;
  }

  std::optional<CoreError>& error() { return error_; }
  // Whether the scan ended on the text itself (not on the visitor's refusal).
  bool text_fault() const { return text_fault_; }
  std::size_t lists_seen() const { return lists_seen_; }

 private:
  bool too_deep() {
    if (frames_.size() + task_depth_ < static_cast<std::size_t>(kBackupMaxDepth)) return false;
    error_ = core_error_value("It is nested more than " + std::to_string(kBackupMaxDepth) + " levels deep.");
    text_fault_ = true;
    return true;
  }

  // An element of a "lists" array takes its place in the layout whatever it is.
  void note_list_element(Frame& lists, Frame* entry) {
    const std::size_t index = lists.count++;
    if (!known_) out_.layout.tasks_members.push_back(0);
    if (entry) {
      entry->role = Role::Entry;
      entry->index = index;
      entry->kept = lists.kept;
    }
  }

  template <class Put>
  bool value(Put put) {
    if (task_dom_) return put(*task_dom_);
    if (!frames_.empty()) {
      Frame& parent = frames_.back();
      if (parent.role == Role::Tasks) {
        Json entry;
        Dom single(entry, false);
        put(single);
        return deliver(parent.count++, std::move(entry));
      }
      if (parent.role == Role::Lists) note_list_element(parent, nullptr);
    }
    return put(dom_);
  }

  bool open(bool object, std::size_t n) {
    if (too_deep()) return false;
    if (task_dom_) {
      ++task_depth_;
      return object ? task_dom_->start_object(n) : task_dom_->start_array(n);
    }
    Frame f;
    if (frames_.empty()) {
      if (object) f.role = Role::Root;
    } else {
      Frame& parent = frames_.back();
      if (parent.role == Role::Tasks) {
        // A task entry: built apart, handed over whole, and only a null left in the skeleton.
        task_ = Json();
        task_dom_.emplace(task_, false);
        task_depth_ = 1;
        task_position_ = parent.count++;
        return object ? task_dom_->start_object(n) : task_dom_->start_array(n);
      }
      if (parent.role == Role::Lists) {
        note_list_element(parent, object ? &f : nullptr);
        if (object && known_ && f.kept) {
          if (auto begun = visitor_.list_begins(f.index); !begun.ok()) {
            error_ = std::move(begun).error();
            return false;
          }
        }
      } else if (!object && parent.role == Role::Root && parent.key == "lists") {
        f.role = Role::Lists;
        f.kept = !known_ || lists_seen_ == known_->lists_members;
      } else if (!object && parent.role == Role::Entry && parent.key == "tasks") {
        f.role = Role::Tasks;
        f.kept = parent.kept && (!known_ || (parent.index < known_->tasks_members.size() &&
                                             parent.tasks_seen == known_->tasks_members[parent.index]));
      }
    }
    frames_.push_back(std::move(f));
    return object ? dom_.start_object(n) : dom_.start_array(n);
  }

  bool close(bool object) {
    if (task_dom_) {
      const bool ok = object ? task_dom_->end_object() : task_dom_->end_array();
      if (--task_depth_ > 0) return ok;
      task_dom_.reset();
      return ok && deliver(task_position_, std::move(task_));
    }
    frames_.pop_back();
    return object ? dom_.end_object() : dom_.end_array();
  }

  // The task entry goes to the visitor; the skeleton keeps a null in its place.
  bool deliver(std::size_t position, Json entry) {
    const Frame& tasks = frames_.back();
    const Frame& list = frames_[frames_.size() - 2];
    if (tasks.kept) {
      if (auto done = visitor_.task(list.index, position, list.name, std::move(entry)); !done.ok()) {
        error_ = std::move(done).error();
        return false;
      }
    }
    return dom_.null();
  }

  Dom dom_;
  BackupScan& out_;
  BackupScanVisitor& visitor_;
  const BackupLayout* known_;
  std::vector<Frame> frames_;
  std::size_t lists_seen_ = 0;
  Json task_;
  std::optional<Dom> task_dom_;
  std::size_t task_depth_ = 0;
  std::size_t task_position_ = 0;
  std::optional<CoreError> error_;
  bool text_fault_ = false;
};

// The file's bytes as the parser reads them, checked chunk by chunk on the way: the size limit,
// strict UTF-8 (a sequence a chunk cuts waits for the next), no byte-order mark, no NUL byte
// (nlohmann takes one for the end of the text and would accept what follows unread), and the
// digest of everything read. A fault ends the text where it was found.
class CheckedChunks final : public std::streambuf {
 public:
  CheckedChunks(FileChunks& file, std::size_t max_bytes)
      : file_(file), max_bytes_(max_bytes), sha_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(sha_, EVP_sha256(), nullptr);
  }
  ~CheckedChunks() override { EVP_MD_CTX_free(sha_); }
  CheckedChunks(const CheckedChunks&) = delete;
  CheckedChunks& operator=(const CheckedChunks&) = delete;

  const std::optional<CoreError>& fault() const { return fault_; }
  // Reads and checks the rest, so a fault of the bytes further on is found.
  void read_to_end() {
    while (underflow() != traits_type::eof()) setg(egptr(), egptr(), egptr());
  }
  std::string digest() {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(sha_, bytes, &len);
    std::string hex;
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
      std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
      hex += buf;
    }
    return hex;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fault_ || ended_) return traits_type::eof();
    auto got = file_.read(buffer_, sizeof buffer_);
    if (!got.ok()) return refuse(got.error());
    if (*got == 0) {
      ended_ = true;
      if (!carried_.empty()) return refuse(core_error_value(std::string(kBackupNotUtf8)));
      return traits_type::eof();
    }
    const std::string_view chunk(buffer_, *got);
    const bool first = read_ == 0;
    read_ += chunk.size();
    if (read_ > max_bytes_) return refuse(core_error_value(std::string(kBackupTooLarge)));
    if (!utf8_so_far(chunk)) return refuse(core_error_value(std::string(kBackupNotUtf8)));
    // The mark would stay the first character of the text, which no JSON begins with; nlohmann's
    // reader would skip it.
    if (first && chunk.starts_with("\xEF\xBB\xBF")) return refuse(core_error_value(std::string(kBackupByteOrderMark)));
    if (chunk.find('\0') != std::string_view::npos)
      return refuse(core_error_value("It isn't readable JSON (it holds a NUL byte)."));
    EVP_DigestUpdate(sha_, chunk.data(), chunk.size());
    setg(buffer_, buffer_, buffer_ + chunk.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  int_type refuse(CoreError e) {
    fault_ = std::move(e);
    return traits_type::eof();
  }

  // Where the last whole sequence of `s` ends: the bytes after it begin one the next chunk ends.
  static std::size_t whole_sequences(std::string_view s) {
    const std::size_t n = s.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
      const auto c = static_cast<unsigned char>(s[n - back]);
      if ((c & 0xC0) == 0x80) continue;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      return length > back ? n - back : n;
    }
    return n;
  }

  bool utf8_so_far(std::string_view chunk) {
    std::string joined;
    std::string_view text = chunk;
    if (!carried_.empty()) {
      joined = carried_ + std::string(chunk);
      text = joined;
    }
    const std::size_t whole = whole_sequences(text);
    if (!utf8_valid(text.substr(0, whole))) return false;
    carried_ = std::string(text.substr(whole));
    return true;
  }

  FileChunks& file_;
  std::size_t max_bytes_;
  EVP_MD_CTX* sha_;
  char buffer_[1 << 16];
  std::size_t read_ = 0;
  std::string carried_;
  bool ended_ = false;
  std::optional<CoreError> fault_;
};

}  // namespace

Result<BackupScan> backup_scan_file(const std::filesystem::path& path, std::size_t max_bytes,
                                    BackupScanVisitor& visitor, const BackupLayout* known, std::string& digest) {
  auto named = [&](const CoreError& e) { return core_error_io("Couldn't read \u201C" + path.string() + "\u201D: " + e.text); };
  // Too large a file is refused without being opened.
  auto size = file_regular_size(path);
  if (!size.ok()) return named(size.error());
  if (*size > max_bytes) return core_error_value(std::string(kBackupTooLarge));
  auto file = FileChunks::open(path);
  if (!file.ok()) return named(file.error());
  CheckedChunks chunks(*file, max_bytes);
  std::istream in(&chunks);
  BackupScan out;
  Scanner scanner(out, visitor, known);
  const bool parsed = Json::sax_parse(in, &scanner);
  // A fault of the bytes wins over what the parser made of it, wherever in the file it lies.
  if (!parsed && scanner.text_fault()) chunks.read_to_end();
  if (const auto& fault = chunks.fault()) return fault->kind == ErrorKind::Io ? named(*fault) : *fault;
  if (!parsed) return scanner.error() ? std::move(*scanner.error()) : core_error_value("It isn't readable JSON.");
  out.layout.lists_members = scanner.lists_seen();
  digest = chunks.digest();
  return out;
}

}  // namespace orvane
