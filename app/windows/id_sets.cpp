#include "windows/id_sets.h"

#include "seam/corebridge_json.h"
#include "shell/limited_json.h"

namespace id_sets {

IdSet read(store::Store& store, const std::string& key) {
  const std::string raw = store.get_meta(key).value_or("[]");
  // A synced value may come from another device: a flat list of ids is all it can be, and the
  // reader refuses anything nested before building it.
  corebridge::Json parsed;
  try {
    parsed = limited_json::parse<corebridge::Json>(raw, 1);
  } catch (const orvane_core::ValueError&) {
    return {};
  }
  if (!parsed.is_array()) return {};
  IdSet out;
  for (const auto& item : parsed) {
    if (item.is_string()) out.insert(item.get<std::string>());
    else if (item.is_number()) out.insert(item.dump());
    else return {};  // true, false or null is no id: the value is unreadable
  }
  return out;
}

}  // namespace id_sets
