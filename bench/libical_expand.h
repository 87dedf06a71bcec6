// The anchor of the calendar benchmarks: libical reading a feed and expanding its events over
// a window, the way a calendar reader has to.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct BenchWindow {
  std::int64_t from_utc, to_utc;
};

// libical: parse, then per event expand the rule over the window in the event's zone,
// convert each occurrence to UTC and drop the excluded ones and those moved by an event of the
// same UID with a RECURRENCE-ID (counted as single events themselves).
inline std::size_t libical_read_and_expand(const std::string& text, BenchWindow w) {
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  if (!cal) return 0;
  std::size_t items = 0;
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  icaltimetype from = icaltime_from_timet_with_zone(w.from_utc - 172800, 0, utc);
  std::set<std::pair<std::string, time_t>> moved;
  for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    icalproperty* rid = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY);
    if (!rid) continue;
    icaltimetype t = icalproperty_get_recurrenceid(rid);
    icaltimezone* zone = nullptr;
    if (icalparameter* tzp = icalproperty_get_first_parameter(rid, ICAL_TZID_PARAMETER))
      zone = icalcomponent_get_timezone(cal, icalparameter_get_tzid(tzp));
    const char* uid = icalcomponent_get_uid(ev);
    moved.emplace(uid ? uid : "", icaltime_as_timet_with_zone(t, zone ? zone : utc));
  }
  for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    icalproperty* dtp = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    if (!dtp) continue;
    icaltimetype start = icalproperty_get_dtstart(dtp);
    icaltimezone* zone = nullptr;
    if (icalparameter* tzp = icalproperty_get_first_parameter(dtp, ICAL_TZID_PARAMETER))
      zone = icalcomponent_get_timezone(cal, icalparameter_get_tzid(tzp));
    if (zone) start = icaltime_set_timezone(&start, zone);
    icalproperty* rp = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
    if (!rp) {
      ++items;
      continue;
    }
    std::vector<time_t> excluded;
    for (icalproperty* ex = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); ex;
         ex = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
      icaltimetype t = icalproperty_get_exdate(ex);
      excluded.push_back(icaltime_as_timet_with_zone(t, zone ? zone : utc));
    }
    const char* uid = icalcomponent_get_uid(ev);
    const std::string uid_text = uid ? uid : "";
    icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rp), start);
    if (!it) continue;
    icaltimetype local_from = icaltime_convert_to_zone(from, zone ? zone : utc);
    icalrecur_iterator_set_start(it, local_from);
    for (icaltimetype occ = icalrecur_iterator_next(it); !icaltime_is_null_time(occ);
         occ = icalrecur_iterator_next(it)) {
      time_t t = icaltime_as_timet_with_zone(occ, zone ? zone : utc);
      if (t > w.to_utc) break;
      if (t < w.from_utc) continue;
      bool skip = false;
      for (time_t e : excluded) skip = skip || e == t;
      if (!moved.empty()) skip = skip || moved.count({uid_text, t}) != 0;
      if (!skip) ++items;
    }
    icalrecur_iterator_free(it);
  }
  icalcomponent_free(cal);
  return items;
}
