#include "cloud/sync/engine.h"

#include <exception>
#include <optional>

namespace cloud::engine {

std::span<const std::string_view> columns_of(std::string_view table) {
  for (const WireTable& t : COLUMNS)
    if (t.table == table) return t.columns;
  return {};
}

diagnostics::Logger log() { return diagnostics::logger(LOGGER_NAME); }

corebridge::CoreHandle* _core_handle(store::Store& store) {
  return corebridge::core_enabled() ? &store._core() : nullptr;
}

Json _sync_command(store::Store& store, corebridge::CoreHandle& core, std::string_view method, const Json& args) {
  std::exception_ptr failure;
  Json answer;
  try {
    answer = core.call(method, args);
  } catch (...) {
    failure = std::current_exception();
  }
  _reopen_app_view(store, core);
  if (failure) std::rethrow_exception(failure);
  return answer;
}

void _reopen_app_view(store::Store& store, corebridge::CoreHandle& core) {
  if (core.writer) {
    store._set_conn(core.writer);
    return;
  }
  const corebridge::ConnectionPtr conn = store._held_conn();
  if (!conn || conn->closed()) return;
  std::string path = store.path().string();
  if (path.empty()) path = corebridge::_connection_path(conn).value_or("");
  if (path.empty()) return;
  try {
    conn->close();
  } catch (const sqlite_conn::Error&) {
  }
  // Without a connection the store's next read opens one; holding the closed one, every read
  // would fail until a restart.
  store._set_conn(nullptr);
  corebridge::ConnectionPtr fresh = corebridge::_open_writer(path);
  store._set_conn(fresh);
  core.writer = std::move(fresh);
}

namespace {

// The object kept in the library's meta "sync_cursors", or null when there is none to read.
Json stored_cursors(const std::optional<std::string>& raw) {
  if (!raw || raw->empty()) return nullptr;
  try {
    return corebridge::json_loads(*raw);
  } catch (const orvane_core::ValueError&) {
    return nullptr;
  }
}

// The text members of a cursors object; none of anything else.
Cursors cursors_of(const Json& stored) {
  Cursors out;
  if (!stored.is_object()) return out;
  for (const auto& [table, cursor] : stored.get_ref<const Json::object_t&>())
    if (cursor.is_string()) out.emplace(table, cursor.get<std::string>());
  return out;
}

}  // namespace

Cursors cursors_for(store::Store& store) {
  corebridge::CoreHandle* core = _core_handle(store);
  return cursors_of(core ? _sync_command(store, *core, "sync.cursors")
                         : stored_cursors(store.get_meta("sync_cursors")));
}

Cursors _load_cursors(store::Store& store) { return cursors_of(stored_cursors(store.get_meta("sync_cursors"))); }

}  // namespace cloud::engine
