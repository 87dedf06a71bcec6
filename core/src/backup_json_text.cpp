/*
 * Builds the backup document from collected records and writes JSON as indented text. The document
 * is assembled once as OrderedJson, whose members stay in the order they were added, and the plain
 * Json form is converted from it, so both carry the same fields. The text writer is recursive and
 * works on any ordered value, passing the nesting depth down to set the indent.
 */
#include "backup_json_text.h"

#include "value_text.h"

namespace orvane {

namespace {

// Rebuilds the value node by node, since the two JSON types keep their members in different
// containers. Recursion goes as deep as the value is nested.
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
  // Signed and unsigned integers are copied apart, so a number above the int64 maximum keeps its
  // value. Null, and any kind not listed, becomes null.
  switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>();
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::string: return v.get<std::string>();
    default: return nullptr;
  }
}

// The reverse of ordered. The insertion order is lost here, because Json sorts its members by key.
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

// A missing text becomes null instead of being left out, so the key is present in every export.
OrderedJson opt_text(const std::optional<std::string>& s) { return s ? OrderedJson(*s) : OrderedJson(); }

void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

}  // namespace

// The order of the assignments is the order of the members in the written text, so moving a line
// changes the output. Fields passed through ordered are JSON values in the records; the others are
// typed members.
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
      task["strikes"] = std::move(strikes);
      tasks.push_back(std::move(task));
    }
    list["tasks"] = std::move(tasks);
    lists.push_back(std::move(list));
  }
  root["lists"] = std::move(lists);
  OrderedJson meta = OrderedJson::object();
  // Paired with kBackupMetaKeys by position. The order and the count of 4 must match that array,
  // or a setting is written under another one's key.
  const std::optional<std::string>* values[] = {&r.data_pack, &r.selected_genre, &r.hide_completed, &r.theme};
  for (std::size_t i = 0; i < 4; ++i) meta[kBackupMetaKeys[i]] = opt_text(*values[i]);
  root["meta"] = std::move(meta);
  return root;
}

Json backup_export_json(const BackupRecords& records) { return unordered(backup_export_value(records)); }

// Escapes quotes, backslashes and control characters and copies all other bytes as they are, so
// UTF-8 text stays readable and is not checked here.
void backup_json_write_text(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the c < 0x20 test below,
    // which would break UTF-8 text; the cast prevents that.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// The opening bracket is written without an indent, because the value may follow a key on the same
// line. depth belongs to that line: members go at depth + 1 and the closing bracket returns to
// depth. For {"a": [1]} at depth 0, the key gets 2 spaces, the 1 gets 4 and the ] gets 2.
void backup_json_write(const OrderedJson& v, int depth, std::string& out) {
  switch (v.type()) {
    case OrderedJson::value_t::null: out += "null"; return;
    case OrderedJson::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case OrderedJson::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return;
    case OrderedJson::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return;
    case OrderedJson::value_t::number_float: out += float_text(v.get<double>()); return;
    case OrderedJson::value_t::string: backup_json_write_text(v.get_ref<const std::string&>(), out); return;
    case OrderedJson::value_t::array: {
      // An empty container stays on one line; without this case it would be spread over several
      // lines with a blank one inside.
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      bool first = true;
      for (const OrderedJson& e : v) {
        // The comma goes before each element but the first, so none is left after the last.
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
