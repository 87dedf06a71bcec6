// The core's own time rules, compiled into the application so that an in-process answer is the
// very code the core runs. Only the rule files that run a core rule in process include this.
#pragma once

#include <string>

#include "core/rules/timefmt.h"
#include "core/rules/timeutil.h"
#include "library_core.hpp"
#include "rules/timefmt.h"

namespace timefmt::core_rules {

inline orvane::AwareTime to_core(const AwareDateTime& t) { return orvane::AwareTime::from_wall(t.wall, t.offset_s); }

// The core's answer in the caller's zone (the instant kept, the abbreviation the caller's).
inline AwareDateTime from_core(const orvane::AwareTime& t, const FixedZone& zone) {
  return AwareDateTime{t.wall(), t.offset_s, zone.offset_s == t.offset_s ? zone.abbrev : std::nullopt};
}

// A failed rule raised the way the core command would raise it.
[[noreturn]] inline void raise(const orvane::CoreError& e) {
  const std::string message = e.display();
  switch (e.kind) {
    case orvane::ErrorKind::Value: throw orvane_core::ValueError(ORVANE_ERR_VALUE, message);
    case orvane::ErrorKind::Type: throw orvane_core::TypeError(ORVANE_ERR_TYPE, message);
    case orvane::ErrorKind::Overflow: throw orvane_core::OverflowError(ORVANE_ERR_OVERFLOW, message);
    case orvane::ErrorKind::Key: throw orvane_core::KeyError(ORVANE_ERR_KEY, message);
    case orvane::ErrorKind::Attribute: throw orvane_core::AttributeError(ORVANE_ERR_ATTRIBUTE, message);
    default: throw orvane_core::RuntimeError(static_cast<int>(e.kind), message);
  }
}

template <class T>
T value_or_raise(orvane::Result<T> r) {
  if (!r.ok()) raise(r.error());
  return std::move(r).value();
}

// A bound that leaves the calendar: in process this is an overflow, as date arithmetic reports it.
template <class T>
T bound_or_overflow(orvane::Result<T> r) {
  if (!r.ok()) throw orvane_core::OverflowError(ORVANE_ERR_OVERFLOW, r.error().display());
  return std::move(r).value();
}

}  // namespace timefmt::core_rules
