/*
 * Builds the Markdown text in two line buffers: a heading part, and a body filled list by list
 * while the task total is counted. The total is known only after that loop, so the heading is
 * completed last and the body appended to it. The lines are then joined into one string. A due
 * date that cannot be read or labelled ends the export with its error, and no partial text is
 * returned.
 */
#include "core/backup/markdown_export.h"

#include <vector>

#include "core/rules/datetime_readers.h"
#include "core/rules/timefmt.h"
#include "core/base/value_text.h"

namespace orvane {

namespace {

const std::string kDot = " \u00B7 ";

bool line_boundary(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x85 ||
         c == 0x2028 || c == 0x2029;
}

// Cuts at each boundary and drops it, so "a\r\nb" gives "a" and "b". Empty input gives one empty
// line, and a boundary at the very end gives an empty last line.
std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    const char32_t c = utf8_next(s, pos);
    if (!line_boundary(c)) {
      current.append(s.substr(start, pos - start));
      continue;
    }
    // The pair counts as one break; without this step it would add an empty line between the two.
    if (c == '\r' && pos < s.size() && s[pos] == '\n') ++pos;
    lines.push_back(std::move(current));
    current.clear();
  }
  lines.push_back(std::move(current));
  return lines;
}

Result<std::string> due_label(const std::optional<std::string>& due_text, const AwareTime& now) {
  if (!due_text) return std::string("No due date");
  ORV_ASSIGN(BackupDateTime due, backup_parse_datetime(*due_text, now.offset_s));
  // Carries the due instant at the offset of now, so both are labelled in the same local time.
  const AwareTime local{due.instant, now.offset_s};
  if (!timeutil_in_range(local)) return core_error_bad_arguments("date value out of range");
  return timefmt_due_label_in_offset(local, now);
}

}  // namespace

Result<std::string> markdown_export_text(const BackupRecords& records, const AwareTime& now) {
  std::vector<std::string> lines = {
      "# Orvane backup", "", "Exported **" + records.exported_at + "**" + kDot + "App **" + records.app_version + "**"};
  std::vector<std::string> body;
  std::size_t task_total = 0;
  for (const BackupList& list : records.lists) {
    std::size_t open = 0;
    for (const auto& t : list.tasks) open += t.completed ? 0 : 1;
    task_total += list.tasks.size();
    body.push_back("## " + json_text_form(list.name));
    body.emplace_back();
    body.push_back("_" + std::to_string(open) + " open" + kDot + std::to_string(list.tasks.size()) + " total" + kDot +
                   "color `" + json_text_form(list.color) + "`_");
    body.emplace_back();
    if (list.tasks.empty()) {
      body.push_back("_No tasks._");
      body.emplace_back();
      continue;
    }
    for (const BackupTask& t : list.tasks) {
      ORV_ASSIGN(std::string due, due_label(t.due_at, now));
      body.push_back(std::string("- [") + (t.completed ? "x" : " ") + "] **" + json_text_form(t.title) + "**" + kDot +
                     timefmt_minutes_text(t.minutes) + kDot + due);
      const std::string description = text_strip_py(t.description);
      // The text was stripped first, so a blank description adds no line. The two-space indent
      // keeps each line inside its checklist item.
      if (!description.empty())
        for (const auto& line : split_lines(description)) body.push_back("  " + line);
      if (!t.strikes.empty()) body.push_back("  _Strikes: " + std::to_string(t.strikes.size()) + "_");
    }
    body.emplace_back();
  }
  lines.push_back("**" + std::to_string(records.lists.size()) + " lists" + kDot + std::to_string(task_total) +
                  " tasks**");
  lines.emplace_back();
  lines.emplace_back();
  lines.insert(lines.end(), body.begin(), body.end());
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k) text += '\n';
    text += lines[k];
  }
  // Each list leaves an empty line behind it; stripping the end and adding one newline makes the
  // text finish the same way however many lists there are.
  return text_rstrip_py(text) + "\n";
}

}  // namespace orvane
