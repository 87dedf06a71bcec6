// One content line of a calendar text: name, parameters and raw value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct IcalParam {
  std::string name;  // ASCII upper case
  std::string value;
};

struct IcalProperty {
  std::string name;  // ASCII upper case
  std::vector<IcalParam> params;
  std::string value;  // as written
};

using IcalProps = std::vector<IcalProperty>;

// The first property whose name equals `upper_name` byte for byte.
inline const IcalProperty* ical_prop_first(const IcalProps& props, std::string_view upper_name) {
  for (const IcalProperty& p : props)
    if (p.name == upper_name) return &p;
  return nullptr;
}

inline const std::string* ical_param_first(const IcalProperty& prop, std::string_view upper_name) {
  for (const IcalParam& p : prop.params)
    if (p.name == upper_name) return &p.value;
  return nullptr;
}

}  // namespace orvane
