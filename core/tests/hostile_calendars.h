// Calendar texts that take every rough path of the reader: folds in odd places, escapes, NUL
// bytes, texts past every length limit, components left open, repeated uids and keys.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ical/ical.h"
#include "core/rules/timeutil.h"
#include "core/store/feeds_cache.h"

namespace orvane::testing {

inline std::vector<std::pair<std::string, std::string>> hostile_calendars() {
  using namespace std::string_literals;
  const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  const std::string end = "END:VCALENDAR\r\n";
  std::vector<std::pair<std::string, std::string>> out;

  // Folds by CR LF, LF and tab, inside a name, a parameter and a two-byte character; bare CR ends.
  out.emplace_back("folds", "\xEF\xBB\xBF" + head +
                                "BEGIN:VEVENT\r\nUI\r\n D:fold\r\n ed\r\nSUMMARY:caf\xC3\r\n \xA9 and\n\tmore\r\n"
                                "DTSTART;TZ\r\n ID=Europe/Ber\r\n lin:20240304T090000\r\nDESCRIPTION:one\r\n  two\r\n"
                                "END:VEVENT\rBEGIN:VEVENT\rUID:cr\rDTSTART:20240305T090000Z\rEND:VEVENT\r\n" +
                                end);

  // Escapes of every kind, and a long escaped description a series shares with its occurrences
  // (one override lacks its own, one has its own).
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "Part \\" + std::to_string(i) + " \\\"q\\\" \\;\\,\\n\\N\\\\ \xC3\xA9 ";
  out.emplace_back("escapes",
                   head + "X-WR-CALNAME:  Term \\n\\\\ \\; \\\r\n" +
                       "BEGIN:VEVENT\r\nUID:esc\r\nSUMMARY:a\\\\b\\;c\\,d\\ne\\Nf\\xg\\\r\nDTSTART:20240304T090000Z\r\n"
                       "DESCRIPTION:  \\n  lead kept, trail cut \\n \\t \r\nURL:  https://x.example/?a=1\\,2  \r\n"
                       "END:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:shared\r\nSUMMARY:Read\r\nDESCRIPTION:" +
                       long_text +
                       "\r\nDTSTART:20240304T100000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:shared\r\nRECURRENCE-ID:20240305T100000Z\r\nDTSTART:20240305T120000Z\r\n"
                       "END:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:shared\r\nRECURRENCE-ID:20240306T100000Z\r\nSUMMARY:Own\r\nDESCRIPTION:" +
                       long_text + "own\r\nDTSTART:20240306T120000Z\r\nEND:VEVENT\r\n" + end);

  // NUL bytes within names, values and between lines.
  out.emplace_back("nul", head + "BEGIN:VEV\0ENT\r\nUID:n\0ul\r\nSUMMARY:a\0b\r\n\0\r\nDTSTART:2024\0"s +
                              "0304T090000Z\r\nEND:VEVENT\r\n\0"s + end);

  // Texts past every limit: a description of 60,000 two-byte characters, a summary of 1,500
  // characters with a course, an address of 3,000 bytes, uids of 500 and 501 characters, a name
  // of 300 characters.
  std::string wide;
  for (int i = 0; i < 60000; ++i) wide += "\xC3\xA9";
  std::string long_summary;
  for (int i = 0; i < 1500; ++i) long_summary += i % 3 ? "\xE2\x82\xAC" : "s";
  const std::string course(300, 'C');
  out.emplace_back("huge", head + "X-WR-CALNAME:" + std::string(300, 'N') + "\r\n" +
                               "BEGIN:VEVENT\r\nUID:event-huge\r\nSUMMARY:" + long_summary.substr(0, 500) + " [" +
                               course + "]\r\nDESCRIPTION:" + wide + "\r\nURL:https://x.example/" + std::string(3000, 'u') +
                               "\r\nDTSTART:20240304T090000Z\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:" + std::string(500, 'k') +
                               "\r\nSUMMARY:" + long_summary + "\r\nDTSTART:20240304T100000Z\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:" + std::string(501, 'd') +
                               "\r\nDTSTART:20240304T110000Z\r\nEND:VEVENT\r\n" + end);

  // Components left open or closed twice, unknown ones nested, and no end of the calendar.
  out.emplace_back("missing end", head +
                                      "BEGIN:VEVENT\r\nUID:open\r\nDTSTART:20240304T090000Z\r\n"
                                      "BEGIN:VEVENT\r\nUID:next\r\nDTSTART:20240304T100000Z\r\nBEGIN:VALARM\r\n"
                                      "SUMMARY:alarm\r\nEND:VEVENT\r\nEND:VEVENT\r\nEND:VTODO\r\n"
                                      "BEGIN:VTODO\r\nUID:todo\r\nDUE;VALUE=DATE:20240306\r\nBEGIN:X-A\r\n"
                                      "BEGIN:X-B\r\nEND:X-A\r\nSUMMARY:inner\r\nEND:VTODO\r\n"
                                      "BEGIN:VEVENT\r\nUID:last\r\nDTSTART:20240307T090000Z\r\n");

  // Repeated uids: masters by sequence, overrides of one occurrence by sequence, overrides
  // without a series (twice the same), and a single item whose key is an occurrence's key.
  out.emplace_back("duplicate uids",
                   head +
                       "BEGIN:VEVENT\r\nUID:m\r\nSEQUENCE:2\r\nSUMMARY:m two\r\nDTSTART:20240304T090000Z\r\n"
                       "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m\r\nSEQUENCE:1\r\nSUMMARY:m one\r\nDTSTART:20240304T080000Z\r\n"
                       "END:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m\r\nSEQUENCE: +2 \r\nSUMMARY:m two later\r\nDTSTART:20240304T090000Z\r\n"
                       "RRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20240306T090000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID:20240305T090000Z\r\nSEQUENCE:3\r\nSUMMARY:o three\r\n"
                       "DTSTART:20240305T110000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID:20240305T090000Z\r\nSEQUENCE:1\r\nSUMMARY:o one\r\n"
                       "DTSTART:20240305T120000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID:20240306T090000Z\r\nSUMMARY:o excluded\r\n"
                       "DTSTART:20240306T120000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m\r\nRECURRENCE-ID:20240309T090000Z\r\nSUMMARY:o beyond\r\n"
                       "DTSTART:20240309T120000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:orphan\r\nRECURRENCE-ID:20240308T090000Z\r\nSUMMARY:first\r\n"
                       "DTSTART:20240308T100000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:orphan\r\nRECURRENCE-ID:20240308T090000Z\r\nSUMMARY:second\r\n"
                       "DTSTART:20240308T110000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:a-orphan\r\nRECURRENCE-ID;VALUE=DATE:20240309\r\n"
                       "DTSTART;VALUE=DATE:20240309\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:m/20240304T090000Z\r\nSUMMARY:collides\r\nDTSTART:20240304T090000Z\r\n"
                       "END:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:single\r\nDTSTART:20240310T090000Z\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:single\r\nRECURRENCE-ID:20240310T090000Z\r\nDTSTART:20240311T090000Z\r\n"
                       "END:VEVENT\r\n" +
                       end);

  // An all-day series named by dates and by midnights, in a zone the calendar defines, with
  // names in lower case and quoted parameters.
  out.emplace_back("all day", head +
                                  "BEGIN:VTIMEZONE\r\nTZID:Campus; Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                                  "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                                  "begin:vevent\r\nuid:day\r\nsummary;language=en:Days\r\n"
                                  "dtstart;value=date:20240304\r\nrrule:FREQ=DAILY;COUNT=6\r\n"
                                  "exdate;value=date:20240305\r\nexdate;tzid=\"Campus; Time\":20240306T000000\r\n"
                                  "end:vevent\r\n"
                                  "BEGIN:VEVENT\r\nUID:day\r\nRECURRENCE-ID;TZID=\"Campus; Time\":20240307T000000\r\n"
                                  "SUMMARY:Moved day\r\nDTSTART;VALUE=DATE:20240308\r\nEND:VEVENT\r\n"
                                  "BEGIN:VEVENT\r\nUID:timed\r\nDTSTART;TZID=\"Campus; Time\":20240304T000000\r\n"
                                  "RDATE;TZID=\"Campus; Time\":20240305T090000,20240306T100000\r\n"
                                  "RDATE;VALUE=PERIOD:20240307T090000Z/PT1H\r\nEND:VEVENT\r\n" +
                                  end);

  // Bytes that are not UTF-8, and a calendar with nothing in it.
  out.emplace_back("bad bytes", head + "BEGIN:VEVENT\r\nUID:\xFF\xFE\r\nSUMMARY:\xC3(\xE2\x82 [\xF0\x9F]\r\n"
                                       "DTSTART:20240304T090000Z\r\nEND:VEVENT\r\n" +
                                       end);
  out.emplace_back("empty", "BEGIN:VCALENDAR"s);

  // More occurrences than a calendar keeps: daily series, each with an occurrence moved and one
  // added, cut off in the middle of a series.
  std::string many = head;
  for (int i = 0; i < 60; ++i) {
    const std::string uid = "UID:d" + std::to_string(i) + "\r\n";
    many += "BEGIN:VEVENT\r\n" + uid + "SUMMARY:Daily\r\nDTSTART:20240220T0" + std::to_string(i % 10) +
            "0000Z\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n";
    many += "BEGIN:VEVENT\r\n" + uid + "RECURRENCE-ID:20240310T0" + std::to_string(i % 10) +
            "0000Z\r\nDTSTART:20240311T120000Z\r\nEND:VEVENT\r\n";
    many += "BEGIN:VEVENT\r\n" + uid + "RECURRENCE-ID:20240101T0" + std::to_string(i % 10) +
            "0000Z\r\nDTSTART:20240312T120000Z\r\nEND:VEVENT\r\n";
  }
  out.emplace_back("many", many + end);
  return out;
}

// The parse command's answer to each of them as bytes (a JSON argument could not carry the
// bytes that are not UTF-8), in the caller's zone and in a named one, one line each:
// "label<TAB>zone<TAB>answer or error".
inline std::string hostile_calendar_answers() {
  std::string out;
  auto now = timeutil_parse_iso("2024-03-01T12:00:00+02:00", 0);
  for (const auto& [label, text] : hostile_calendars()) {
    for (const char* tz : {"", "Europe/Berlin"}) {
      auto answer = feeds_parse_text(text, *now, *tz ? std::optional<std::string>(tz) : std::nullopt);
      std::string line = answer.ok() ? *answer : "error: " + answer.error().text;
      // Answers of megabytes are recorded by their size and hash.
      if (line.size() > (1u << 20)) line = "#" + std::to_string(line.size()) + " " + text_fnv1a_hex(line);
      out += label + "\t" + tz + "\t" + line + "\n";
    }
  }
  return out;
}

}  // namespace orvane::testing
