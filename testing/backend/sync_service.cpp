/*
 * Turns REST requests on a fixed set of tables into SQL run as the bearer's user. route checks the
 * path, the method and the token, then hands a POST to push and a GET to pull. Both check the
 * query parameters before they touch the data, run their statements inside Gateway::as_user, and
 * turn a database error into a JSON reply through refusal. Table and column names are pasted into
 * the SQL text, so they must come from the fixed lists here; values from the request travel as
 * parameters.
 */
#include "sync_service.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>

#include "auth_service.h"
#include "gateway.h"
#include "gzip_bytes.h"
#include "pg.h"

namespace test_backend::sync_service {

namespace {

constexpr std::string_view PREFIX = "/rest/v1/";
constexpr std::array<std::string_view, 6> TABLES = {"genres", "tasks",      "strikes",
                                                    "feeds",  "feed_links", "user_settings"};

std::string key_of(std::string_view table) { return table == "user_settings" ? "key" : "id"; }

// Undoes percent-encoding and turns "+" into a space, so the plus of a UTC offset has to arrive as
// "%2B". An incomplete or non-hex escape such as "%4" or "%zz" is copied as it stands; the digit
// test also keeps std::stoi from throwing.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

Reply json_reply(int status, const nlohmann::ordered_json& body) { return {status, {}, body.dump()}; }

// PostgREST's form of a database refusal, with its status.
Reply refusal(const pg::Error& e) {
  // Keeps the first line without its severity: "ERROR:  permission denied\nDETAIL: x" becomes
  // "permission denied".
  std::string message = e.what();
  if (message.rfind("ERROR:", 0) == 0) message.erase(0, 6);
  while (!message.empty() && message.front() == ' ') message.erase(0, 1);
  const auto line = message.find('\n');
  if (line != std::string::npos) message.resize(line);
  const std::string& state = e.sqlstate();
  // Any SQLSTATE not listed below stays 400. The listed ones are missing privilege (row-level
  // security included), unique and foreign key violations, and an undefined table.
  int status = 400;
  if (state == "42501") status = 403;
  if (state == "23505" || state == "23503") status = 409;
  if (state == "42P01") status = 404;
  return json_reply(status, {{"code", state}, {"details", nullptr}, {"hint", nullptr}, {"message", message}});
}

// A value of the query: the text after "op." for a filter, decoded; none when absent.
std::optional<std::string> filter(const Request& request, const std::string& column, std::string_view op) {
  // A filter with another operator counts as absent: "eq.5" gives none when op is "gt", and "5"
  // when op is "eq".
  const auto raw = request.query(column);
  if (!raw) return std::nullopt;
  const std::string value = decoded(*raw);
  const std::string prefix = std::string(op) + ".";
  if (value.rfind(prefix, 0) != 0) return std::nullopt;
  return value.substr(prefix.size());
}

Reply push(Gateway& gateway, const Request& request, const std::string& table, const std::string& user) {
  const std::string key = key_of(table);
  if (request.query("on_conflict") != "user_id," + key) {
    return json_reply(400, {{"code", "42P10"}, {"message", "there is no unique constraint matching the ON CONFLICT"}});
  }
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // A body that fails to parse is a discarded value, not an array, so it is answered here as well.
  if (!body.is_array()) return json_reply(400, {{"code", "PGRST102"}, {"message", "All object keys must match"}});
  std::string updates;
  gateway.with_connection([&](PGconn* c) {
    const auto found = pg::rows(
        pg::exec(c,
                 "SELECT string_agg(format('%I = EXCLUDED.%I', column_name, column_name), ', ') "
                 "FROM information_schema.columns WHERE table_schema = 'public' AND table_name = $1 "
                 "AND column_name NOT IN ('user_id', 'id', 'key')",
                 {table})
            .get());
    updates = found.at(0).at(0).value_or("");
  });
  try {
    gateway.as_user(user, [&](PGconn* c) {
      // The third argument of set_config limits a setting to the current transaction, so these
      // calls must share the callback with the insert and come before it.
      if (const auto stamp = gateway.fixed_stamp()) {
        pg::exec(c, "SELECT set_config('request.fixed_stamp', $1, true)", {*stamp});
      }
      if (const auto limit = gateway.import_limit()) {
        pg::exec(c, "SELECT set_config('request.import_limit', $1, true)", {std::to_string(*limit)});
      }
      if (const auto key = gateway.unknown_setting()) {
        pg::exec(c, "SELECT set_config('request.unknown_key', $1, true)", {*key});
      }
      // A column missing from a pushed object is read as NULL, and on a conflict that NULL is
      // written over the stored value, so clients must send whole rows. The same key twice in one
      // body makes PostgreSQL refuse the whole statement.
      pg::exec(c,
               "INSERT INTO public." + table + " SELECT * FROM jsonb_populate_recordset(NULL::public." + table +
                   ", $1::jsonb) ON CONFLICT (user_id, " + key + ") DO UPDATE SET " + updates,
               {body.dump()});
    });
  } catch (const pg::Error& e) {
    return refusal(e);
  }
  // Reached only when as_user did not throw, so a refused push sends no ping. header returns an
  // empty string for an absent header too, hence the separate has_header test.
  const std::string device = request.header("x-orvane-device");
  gateway.broadcast(user, request.has_header("x-orvane-device") ? std::optional<std::string>(device) : std::nullopt);
  return {201, {}, ""};
}

Reply pull(Gateway& gateway, const Request& request, const std::string& table, const std::string& user) {
  const std::string key = key_of(table);
  const std::string select = decoded(request.query("select").value_or("*"));
  // Every row, or its key alone ("id" names the key of every table but "user_settings").
  if (select != "*" && select != "id" && select != key)
    return json_reply(400, {{"code", "PGRST100"}, {"message", "unsupported select"}});
  std::string order = decoded(request.query("order").value_or("server_updated_at.asc"));
  if (order != "server_updated_at.asc" && order != key + ".asc") {
    return json_reply(400, {{"code", "PGRST100"}, {"message", "unsupported order"}});
  }
  // Drops ".asc", which both accepted orders end in, leaving the bare column name for the SQL
  // below.
  order.resize(order.size() - 4);
  const std::string limit = request.query("limit").value_or("1000");
  if (limit.empty() || limit.size() > 6 || limit.find_first_not_of("0123456789") != std::string::npos) {
    return json_reply(400, {{"code", "PGRST100"}, {"message", "bad limit"}});
  }
  std::string where = "true";
  std::vector<std::optional<std::string>> params;
  // The value is pushed first, so the new size is its placeholder number: with one stamp filter
  // the text is "true AND server_updated_at > $1" and the limit becomes $2.
  const auto add = [&](const std::string& condition, const std::string& value) {
    params.push_back(value);
    where += " AND " + condition + " $" + std::to_string(params.size());
  };
  if (auto after = filter(request, "server_updated_at", "gt")) add("server_updated_at >", *after);
  if (auto at = filter(request, "server_updated_at", "eq")) add("server_updated_at =", *at);
  if (auto after_key = filter(request, key, "gt")) add(key + " >", *after_key);
  // Must be the last parameter, because the LIMIT placeholder is numbered by params.size().
  params.push_back(limit);
  const std::string columns = select == "*" ? "*" : select;
  // The inner query picks the page and the outer one sorts again, since an aggregate promises no
  // order of its own. The key breaks ties between equal stamps. The outer sort needs the order
  // column, so a key-only select fetches it too, and it is removed from the rows afterwards.
  const std::string sql = "SELECT coalesce(jsonb_agg(to_jsonb(t) ORDER BY t." + order + ", t." + key +
                          "), '[]')::text FROM (SELECT " + columns + (columns == "*" ? "" : ", " + order) +
                          " FROM public." + table + " WHERE " + where + " ORDER BY " + order + ", " + key + " LIMIT $" +
                          std::to_string(params.size()) + ") t";
  std::string answer;
  try {
    gateway.as_user(user, [&](PGconn* c) {
      pg::exec(c, "SET LOCAL TimeZone = 'UTC'");  // stamps written as the hosted server writes them
      // The coalesce makes an empty page "[]" instead of NULL, so value() has something to return.
      answer = pg::rows(pg::exec(c, sql, params).get()).at(0).at(0).value();
    });
  } catch (const pg::Error& e) {
    return refusal(e);
  }
  if (select != "*") {
    // Only the column asked for.
    auto rows = nlohmann::ordered_json::parse(answer);
    for (auto& row : rows) row = nlohmann::ordered_json{{select, row[select]}};
    answer = rows.dump();
  }
  Reply reply{200, {}, answer};
  if (request.header("Accept-Encoding").find("gzip") != std::string::npos) {
    reply.body = gzip(answer);
    reply.headers.emplace_back("Content-Encoding", "gzip");
  }
  return reply;
}

}  // namespace

std::optional<Reply> route(Gateway& gateway, const Request& request) {
  const std::string path = request.path();
  if (path.rfind(PREFIX, 0) != 0) return std::nullopt;
  const std::string table = path.substr(PREFIX.size());
  bool known = false;
  for (const std::string_view t : TABLES) known = known || t == table;
  if (!known || (request.method != "GET" && request.method != "POST")) return std::nullopt;
  // Comes before the token check, so a removed table answers 404 even to a request without a valid
  // bearer.
  if (gateway.import_tables_removed() && (table == "feeds" || table == "feed_links")) {
    return json_reply(404, {{"code", "42P01"}, {"message", "relation \"public." + table + "\" does not exist"}});
  }
  const std::string header = request.header("Authorization");
  const std::optional<std::string> user = header.rfind("Bearer ", 0) == 0
                                              ? user_of_access_token(gateway, header.substr(7))
                                              : std::nullopt;
  if (!user) return json_reply(401, {{"code", "PGRST301"}, {"message", "JWT expired"}});
  return request.method == "POST" ? push(gateway, request, table, *user) : pull(gateway, request, table, *user);
}

}  // namespace test_backend::sync_service
