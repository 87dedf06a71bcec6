#include "windows/id_sets.h"

#include "seam/corebridge_json.h"

namespace id_sets {

IdSet read(store::Store& store, const std::string& key) {
  const std::string raw = store.get_meta(key).value_or("[]");
  IdSet out;
  corebridge::Json parsed;
  try {
    parsed = corebridge::json_loads(raw);
  } catch (const orvane_core::ValueError&) {
    return out;
  }
  if (!parsed.is_array()) return out;
  for (const auto& item : parsed) out.insert(item.is_string() ? item.get<std::string>() : item.dump());
  return out;
}

}  // namespace id_sets
