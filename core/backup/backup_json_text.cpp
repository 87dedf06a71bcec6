/*
 * Turns backup records into JSON along two paths that must agree. backup_export_text streams the
 * file text straight from the records through PrettyWriter, while backup_export_value builds an
 * ordered tree that backup_json_write can print to the same text. backup_export_json reuses that
 * tree and gives up the fixed key order. Both paths share backup_json_write_text for escaping and
 * indent for spacing, so a change to a member, its position or the layout in one path has to be
 * made in the other as well.
 */
#include "core/backup/backup_json_text.h"

#include "core/base/value_text.h"

namespace orvane {

namespace {

// Copies recursively, type by type. Members are inserted in the order the source iterates them, so
// an object nested in a record value keeps the source's order. Anything outside the listed types
// becomes null.
OrderedJson ordered(const Json& v) {
  if (v.is_array()) {
    OrderedJson out = OrderedJson::array();
    for (const Json& e : v) out.push_back(ordered(e));
    return out;
  }
  if (v.is_object()) {
    OrderedJson out = OrderedJson::object();
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = ordered(it.value());
    return out;
  }
  switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    // Kept apart from the signed case so that integers above the int64 maximum survive the copy.
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>();
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::string: return v.get<std::string>();
    default: return nullptr;
  }
}

// The reverse of ordered: the same recursive walk, but the target object sorts its own keys, so
// the insertion order is lost here.
Json unordered(const OrderedJson& v) {
  if (v.is_array()) {
    Json out = Json::array();
    for (const OrderedJson& e : v) out.push_back(unordered(e));
    return out;
  }
  if (v.is_object()) {
    Json out = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = unordered(it.value());
    return out;
  }
  switch (v.type()) {
    case OrderedJson::value_t::boolean: return v.get<bool>();
    case OrderedJson::value_t::number_integer: return v.get<std::int64_t>();
    case OrderedJson::value_t::number_unsigned: return v.get<std::uint64_t>();
    case OrderedJson::value_t::number_float: return v.get<double>();
    case OrderedJson::value_t::string: return v.get<std::string>();
    default: return nullptr;
  }
}

// A missing value becomes JSON null, while a present but empty string stays "", so the two remain
// distinguishable.
OrderedJson opt_text(const std::optional<std::string>& s) { return s ? OrderedJson(*s) : OrderedJson(); }

// Depth must not be negative, since the cast to size_t would turn it into a huge count.
void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// Writes containers in the file layout as they stream by, without building a tree first.
class PrettyWriter {
 public:
  // Keeps only a reference, so the string must outlive the writer; output is appended to what it
  // already holds.
  explicit PrettyWriter(std::string& out) : out_(out) {}
  // Writes no line break or indentation itself: outside the root, key() or element() must already
  // have placed the cursor.
  void open(char bracket) {
    out_ += bracket;
    firsts_.push_back(true);
  }
  // Pops before indenting, so the bracket lines up with the line that opened the container. A
  // container without elements closes on the same line, as [] or {}. Each close needs an earlier
  // open with the matching bracket; nothing checks this.
  void close(char bracket) {
    const bool empty = firsts_.back();
    firsts_.pop_back();
    if (!empty) {
      out_ += '\n';
      indent(out_, static_cast<int>(firsts_.size()));
    }
    out_ += bracket;
  }
  // Call before every array item; object members get it through key(). The comma goes in front of
  // the later elements, so no trailing comma can arise. With two containers open, the item starts
  // after four spaces.
  void element() {
    out_ += firsts_.back() ? "\n" : ",\n";
    firsts_.back() = false;
    indent(out_, static_cast<int>(firsts_.size()));
  }
  void key(std::string_view k) {
    element();
    backup_json_write_text(k, out_);
    out_ += ": ";
  }
  // Passes the current depth so that a value which is itself an array or object is indented as it
  // would be inside the full tree.
  void scalar(const OrderedJson& v) { backup_json_write(v, static_cast<int>(firsts_.size()), out_); }
  void scalar(const Json& v) { scalar(ordered(v)); }
  void text(std::string_view s) { backup_json_write_text(s, out_); }
  void opt_text(const std::optional<std::string>& s) {
    if (s) text(*s);
    else out_ += "null";
  }
  void boolean(bool b) { out_ += b ? "true" : "false"; }
  void integer(std::int64_t n) { out_ += std::to_string(n); }

 private:
  std::string& out_;
  // One entry per open container, true until its first element is written; the size is therefore
  // the current depth.
  std::vector<bool> firsts_;
};

}  // namespace

void backup_export_text(const BackupRecords& r, std::string& out) {
  PrettyWriter w(out);
  w.open('{');
  w.key("format");
  w.text("velora-backup");
  w.key("format_version");
  w.integer(1);
  w.key("exported_at");
  w.text(r.exported_at);
  w.key("app_version");
  w.text(r.app_version);
  w.key("lists");
  w.open('[');
  for (const BackupList& l : r.lists) {
    w.element();
    w.open('{');
    w.key("id");
    // List members are stored as JSON values and written with whatever type they hold, unlike task
    // fields such as minutes, which have a fixed type.
    w.scalar(l.id);
    w.key("name");
    w.scalar(l.name);
    w.key("color");
    w.scalar(l.color);
    w.key("sort_order");
    w.scalar(l.sort_order);
    w.key("tasks");
    w.open('[');
    for (const BackupTask& t : l.tasks) {
      w.element();
      w.open('{');
      w.key("id");
      w.scalar(t.id);
      w.key("title");
      w.scalar(t.title);
      w.key("description");
      w.text(t.description);
      w.key("minutes");
      w.integer(t.minutes);
      w.key("due_at");
      w.opt_text(t.due_at);
      w.key("completed");
      w.boolean(t.completed);
      w.key("completed_at");
      w.opt_text(t.completed_at);
      w.key("created_at");
      w.text(t.created_at);
      w.key("sort_order");
      w.integer(t.sort_order);
      w.key("notified_1d");
      w.boolean(t.notified_1d);
      w.key("notified_6h");
      w.boolean(t.notified_6h);
      w.key("notified_1h");
      w.boolean(t.notified_1h);
      w.key("is_project");
      w.boolean(t.is_project);
      w.key("parent_id");
      w.scalar(t.parent_id);
      w.key("strikes");
      w.open('[');
      for (const auto& [id, created] : t.strikes) {
        w.element();
        w.open('{');
        w.key("id");
        w.scalar(id);
        w.key("created_at");
        w.scalar(created);
        w.close('}');
      }
      w.close(']');
      w.close('}');
    }
    w.close(']');
    w.close('}');
  }
  w.close(']');
  w.key("meta");
  w.open('{');
  // Paired by index with kBackupMetaKeys, so both must keep the same order and length. The same
  // array and the count of 4 appear again in backup_export_value.
  const std::optional<std::string>* values[] = {&r.data_pack, &r.selected_genre, &r.hide_completed, &r.theme};
  for (std::size_t i = 0; i < 4; ++i) {
    w.key(kBackupMetaKeys[i]);
    w.opt_text(*values[i]);
  }
  w.close('}');
  w.close('}');
}

// The assignment order below is the file order, because ordered_json keeps members as they were
// inserted. It must match the sequence of key() calls in backup_export_text.
OrderedJson backup_export_value(const BackupRecords& r) {
  OrderedJson root = OrderedJson::object();
  root["format"] = "velora-backup";
  root["format_version"] = 1;
  root["exported_at"] = r.exported_at;
  root["app_version"] = r.app_version;
  OrderedJson lists = OrderedJson::array();
  for (const BackupList& l : r.lists) {
    OrderedJson list = OrderedJson::object();
    list["id"] = ordered(l.id);
    list["name"] = ordered(l.name);
    list["color"] = ordered(l.color);
    list["sort_order"] = ordered(l.sort_order);
    OrderedJson tasks = OrderedJson::array();
    for (const BackupTask& t : l.tasks) {
      OrderedJson task = OrderedJson::object();
      task["id"] = ordered(t.id);
      task["title"] = ordered(t.title);
      task["description"] = t.description;
      task["minutes"] = t.minutes;
      task["due_at"] = opt_text(t.due_at);
      task["completed"] = t.completed;
      task["completed_at"] = opt_text(t.completed_at);
      task["created_at"] = t.created_at;
      task["sort_order"] = t.sort_order;
      task["notified_1d"] = t.notified_1d;
      task["notified_6h"] = t.notified_6h;
      task["notified_1h"] = t.notified_1h;
      task["is_project"] = t.is_project;
      task["parent_id"] = ordered(t.parent_id);
      OrderedJson strikes = OrderedJson::array();
      for (const auto& [id, created] : t.strikes) {
        OrderedJson s = OrderedJson::object();
        s["id"] = ordered(id);
        s["created_at"] = ordered(created);
        strikes.push_back(std::move(s));
      }
      // Moved in only once filled; the local is not used afterwards, which avoids copying the
      // whole subtree at every level.
      task["strikes"] = std::move(strikes);
      tasks.push_back(std::move(task));
    }
    list["tasks"] = std::move(tasks);
    lists.push_back(std::move(list));
  }
  root["lists"] = std::move(lists);
  OrderedJson meta = OrderedJson::object();
  const std::optional<std::string>* values[] = {&r.data_pack, &r.selected_genre, &r.hide_completed, &r.theme};
  for (std::size_t i = 0; i < 4; ++i) meta[kBackupMetaKeys[i]] = opt_text(*values[i]);
  root["meta"] = std::move(meta);
  return root;
}

Json backup_export_json(const BackupRecords& records) { return unordered(backup_export_value(records)); }

// Copies unescaped stretches in one go and breaks them only at a quote, a backslash or a control
// byte. For a"b, the quote at index 1 flushes a, writes \" and sets plain to 2; the final append
// adds b.
void backup_json_write_text(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run of bytes written as they are
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned matters: where char is signed, bytes of non-ASCII UTF-8 text would be negative,
    // fall below 0x20 and be escaped instead of copied.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  // When the last byte was escaped, plain equals the size, and substr returns an empty view rather
  // than throwing.
  out.append(text.substr(plain));
  out += '"';
}

// Depth is the level of the line on which the value starts. The caller has already indented that
// line; children go one level deeper and the closing bracket returns to depth.
void backup_json_write(const OrderedJson& v, int depth, std::string& out) {
  switch (v.type()) {
    case OrderedJson::value_t::null: out += "null"; return;
    case OrderedJson::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case OrderedJson::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return;
    case OrderedJson::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return;
    // std::to_string would force six decimals on a double, turning 0.0000001 into 0.000000.
    case OrderedJson::value_t::number_float: out += float_text(v.get<double>()); return;
    case OrderedJson::value_t::string: backup_json_write_text(v.get_ref<const std::string&>(), out); return;
    case OrderedJson::value_t::array: {
      // Matches PrettyWriter::close, which also leaves an empty container on one line; the two
      // texts would differ otherwise.
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      bool first = true;
      for (const OrderedJson& e : v) {
        if (!first) out += ",\n";
        first = false;
        indent(out, depth + 1);
        backup_json_write(e, depth + 1, out);
      }
      out += '\n';
      indent(out, depth);
      out += ']';
      return;
    }
    case OrderedJson::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        indent(out, depth + 1);
        backup_json_write_text(it.key(), out);
        out += ": ";
        backup_json_write(it.value(), depth + 1, out);
      }
      out += '\n';
      indent(out, depth);
      out += '}';
      return;
    }
    default: out += "null"; return;
  }
}

}  // namespace orvane
