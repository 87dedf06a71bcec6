#include "core/rules/analytics_from_text.h"

#include <optional>
#include <vector>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/calendar.h"
#include "core/rules/figures_tally.h"
#include "core/rules/insights.h"
#include "core/base/json_fast_read.h"
#include "core/rules/stats.h"
#include "core/rules/time_args.h"
#include "core/rules/timefmt.h"
#include "core/rules/timeutil.h"

namespace orvane {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

bool is_container(element e) {
  const element_type type = e.type();
  return type == element_type::ARRAY || type == element_type::OBJECT;
}

std::string_view text_of(element e) {
  std::string_view s;
  if (e.type() == element_type::STRING) s = e.get_string().value_unsafe();
  return s;
}

// Numbers and flags other than the usual kinds follow the Json readers' rules; a scalar, so
// the conversion cannot fail, and 0 reads the same whether written "0" or "-0".
std::int64_t lenient_of(FastDocument& doc, element e) {
  if (e.type() == element_type::INT64) return e.get_int64().value_unsafe();
  return json_int_lenient(*doc.to_json(e, 0, false)).value_or(0);
}

bool truthy_of(FastDocument& doc, element e) {
  if (e.type() == element_type::BOOL) return e.get_bool().value_unsafe();
  const Json v = *doc.to_json(e, 0, false);
  return json_truthy(&v);
}

// The members of one task; false when a member holds an array or object (left to the Json path).
bool task_fields(FastDocument& doc, element e, TaskFields& f) {
  simdjson::dom::object o;
  if (e.get_object().get(o)) return false;
  for (auto field : o) {
    const std::string_view k = field.key;
    const element v = field.value;
    if (is_container(v)) return false;
    // Repeated keys: each assignment overwrites, so the last one wins.
    switch (k.size()) {
      case 2:
        if (k == "id") f.id = text_of(v);
        break;
      case 5:
        if (k == "title") f.title = text_of(v);
        break;
      case 6:
        if (k == "due_at") f.due_at = text_of(v);
        break;
      case 7:
        if (k == "minutes") f.minutes = lenient_of(doc, v);
        break;
      case 8:
        if (k == "genre_id") f.genre_id = text_of(v);
        break;
      case 9:
        if (k == "parent_id") f.parent_id = text_of(v);
        else if (k == "completed") f.completed = truthy_of(doc, v);
        break;
      case 10:
        if (k == "created_at") f.created_at = text_of(v);
        else if (k == "sort_order") f.sort_order = lenient_of(doc, v);
        else if (k == "is_project") f.is_project = truthy_of(doc, v);
        break;
      case 12:
        if (k == "completed_at") f.completed_at = text_of(v);
        break;
      default: break;
    }
  }
  return true;
}

class TextTaskSource final : public TaskSource {
 public:
  explicit TextTaskSource(FastDocument& doc) : doc_(doc) {}
  // Each a task whose members task_fields has read.
  std::vector<element> elements;

  // Records read ahead in `offset_s`, while each task's texts were still in the cache.
  void read_ahead(std::vector<StatTask> records, std::int32_t offset_s) {
    ahead_ = std::move(records);
    ahead_offset_ = offset_s;
  }

  Result<std::vector<StatTask>> records(std::int32_t offset_s) const override {
    if (ahead_ && ahead_offset_ == offset_s) {
      std::vector<StatTask> out = std::move(*ahead_);
      ahead_.reset();
      return out;
    }
    // The members are read again rather than kept: a hundred thousand of them are megabytes
    // written for a reading that is seldom needed.
    std::vector<StatTask> out;
    out.reserve(elements.size());
    for (element e : elements) {
      TaskFields f;
      task_fields(doc_, e, f);
      ORV_TRY(stats_fill_task(out.emplace_back(), f, offset_s));
    }
    return out;
  }
  // Plain members only (checked on reading), echoed into the result text.
  Json sent(std::size_t pos) const override { return *doc_.to_json(elements[pos], 2, false); }

  // Read where they stand: a whole library's places as Json would be megabytes of small arrays.
  std::optional<element> places_member;
  Result<std::optional<std::vector<ListPlace>>> places() const override {
    if (!places_member) return std::optional<std::vector<ListPlace>>();
    const auto unreadable = [] { return core_error_bad_arguments(kPlacesShape); };
    simdjson::dom::array list;
    if (places_member->get_array().get(list)) return unreadable();
    std::vector<ListPlace> out;
    out.reserve(list.size());
    for (element e : list) {
      simdjson::dom::array triple;
      if (e.get_array().get(triple) || triple.size() != 3) return unreadable();
      const element sort_order = triple.at(0).value_unsafe(), created = triple.at(1).value_unsafe(),
                    rowid = triple.at(2).value_unsafe();
      if (sort_order.type() != element_type::INT64 || rowid.type() != element_type::INT64 ||
          (created.type() != element_type::STRING && created.type() != element_type::NULL_VALUE))
        return unreadable();
      ListPlace& place = out.emplace_back();
      place.sort_order = sort_order.get_int64().value_unsafe();
      if (created.type() == element_type::STRING) place.created = created.get_string().value_unsafe();
      place.rowid = rowid.get_int64().value_unsafe();
    }
    return std::optional<std::vector<ListPlace>>(std::move(out));
  }

 private:
  FastDocument& doc_;
  mutable std::optional<std::vector<StatTask>> ahead_;
  std::int32_t ahead_offset_ = 0;
};

// The offset the commands read the tasks' times in: that of `now`, when it reads.
std::optional<std::int32_t> offset_of_now(const Json& args) {
  const Json* now = json_get_member(args, "now");
  if (!now || !now->is_string()) return std::nullopt;
  auto t = timeutil_parse_iso(now->get_ref<const std::string&>(), 0);
  if (!t.ok()) return std::nullopt;
  return t->offset_s;
}

using Command = Result<std::string> (*)(const Json& args, const TaskSource& source);

template <Result<Json> (*command)(const Json&, const TaskSource&)>
Result<std::string> written(const Json& args, const TaskSource& source) {
  ORV_ASSIGN(Json result, command(args, source));
  return json_write(result);
}

// The thread's reader over one argument text; its large buffers go when the reading is done.
struct TrimmedReader {
  FastDocument& doc = thread_document();
  ~TrimmedReader() { doc.trim(kKeptReaderBytes); }
  std::optional<simdjson::dom::object> root_object(std::string_view text) {
    if (!doc.parse(text)) return std::nullopt;
    // The command reads the tree for a while, beside the records it builds from it.
    doc.release_parser(kKeptReaderBytes);
    simdjson::dom::object root;
    if (doc.root().get_object().get(root)) return std::nullopt;
    return root;
  }
  static FastDocument& thread_document() {
    thread_local FastDocument doc;
    return doc;
  }
};

std::optional<Result<std::string>> from_text(Command command, std::string_view text) {
  TrimmedReader reader;
  const std::optional<simdjson::dom::object> root = reader.root_object(text);
  if (!root) return std::nullopt;

  // Every member but the tasks becomes Json; the last `tasks` is the one read.
  Json args = Json::object();
  auto& members = *args.get_ptr<Json::object_t*>();
  std::optional<element> tasks, places;
  for (auto field : *root) {
    if (field.key == "tasks") {
      tasks = field.value;
      continue;
    }
    if (field.key == "places") {
      places = field.value;
      continue;
    }
    auto v = reader.doc.to_json(field.value, 1);
    if (!v) return std::nullopt;
    members.insert_or_assign(std::string(field.key), std::move(*v));
  }
  simdjson::dom::array list;
  if (!tasks || tasks->get_array().get(list)) return std::nullopt;

  TextTaskSource source(reader.doc);
  source.places_member = places;
  source.elements.reserve(list.size());
  // A document of megabytes has left the cache by the time a command asks for the records:
  // the times are read as each task is met, and read again only if the command's offset differs
  // or a time fails (then the command's own reading gives the error).
  const std::optional<std::int32_t> offset = offset_of_now(args);
  std::vector<StatTask> ahead;
  bool ahead_ok = offset.has_value();
  if (ahead_ok) ahead.reserve(list.size());
  for (element e : list) {
    TaskFields f;
    if (!task_fields(reader.doc, e, f)) return std::nullopt;
    source.elements.push_back(e);
    if (ahead_ok && !stats_fill_task(ahead.emplace_back(), f, *offset).ok()) ahead_ok = false;
  }
  if (ahead_ok) source.read_ahead(std::move(ahead), *offset);
  return command(args, source);
}

// The ordering's members of one task; false when the task is no object or its completion is a
// container (left to the Json path).
bool due_texts(FastDocument& doc, element e, DueTexts& t) {
  simdjson::dom::object o;
  if (e.get_object().get(o)) return false;
  for (auto field : o) {
    const std::string_view k = field.key;
    const element v = field.value;
    // Repeated keys: the last one wins, also when it is no text.
    if (k == "completed") {
      if (is_container(v)) return false;
      t.completed = truthy_of(doc, v);
    } else if (k == "completed_at") {
      t.completed_at = text_of(v);
    } else if (k == "due_at") {
      t.due = text_of(v);
    } else if (k == "created_at") {
      t.created_at = text_of(v);
    }
  }
  return true;
}

}  // namespace

std::optional<Result<std::vector<std::size_t>>> sort_by_due_positions_from_text(std::string_view text) {
  TrimmedReader reader;
  const std::optional<simdjson::dom::object> root = reader.root_object(text);
  if (!root) return std::nullopt;
  Json args = Json::object();
  auto& members = *args.get_ptr<Json::object_t*>();
  std::optional<element> tasks, dues;
  for (auto field : *root) {
    if (field.key == "tasks") {
      tasks = field.value;
    } else if (field.key == "dues") {
      dues = field.value;
    } else {
      auto v = reader.doc.to_json(field.value, 1);
      if (!v) return std::nullopt;
      members.insert_or_assign(std::string(field.key), std::move(*v));
    }
  }
  simdjson::dom::array list, due_list;
  if (!tasks || tasks->get_array().get(list)) return std::nullopt;
  const bool with_dues = dues && !dues->get_array().get(due_list);
  if (with_dues && due_list.size() != list.size()) return std::nullopt;
  auto now = args_now_required(args);
  if (!now.ok()) return std::nullopt;

  std::vector<DueTexts> texts(list.size());
  std::size_t i = 0;
  for (element e : list)
    if (!due_texts(reader.doc, e, texts[i++])) return std::nullopt;
  if (with_dues) {
    i = 0;
    for (element e : due_list) texts[i++].due = text_of(e);
  }
  auto order = timefmt_sort_by_due_texts(texts, *now);
  // An unreadable time: the Json path words the error.
  if (!order.ok()) return std::nullopt;
  return std::optional<Result<std::vector<std::size_t>>>(std::move(order));
}

std::optional<Result<std::string>> overview_from_text(std::string_view text) {
  return from_text(written<stats_overview_command>, text);
}
std::optional<Result<std::string>> insights_from_text(std::string_view text) {
  return from_text(written<insights_command>, text);
}
std::optional<Result<std::string>> insights_with_overview_from_text(std::string_view text) {
  return from_text(written<insights_with_overview_command>, text);
}
std::optional<Result<std::string>> week_insights_from_text(std::string_view text) {
  return from_text(written<insights_week_command>, text);
}
std::optional<Result<std::string>> figures_tally_from_text(std::string_view text) {
  return from_text(written<figures_tally_update>, text);
}
std::optional<Result<std::string>> calendar_week_from_text(std::string_view text) {
  return from_text(calendar_week_text, text);
}
std::optional<Result<std::string>> calendar_month_from_text(std::string_view text) {
  return from_text(calendar_month_text, text);
}

}  // namespace orvane
