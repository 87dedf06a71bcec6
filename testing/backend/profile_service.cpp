/*
 * Answers the profile and terms requests by running SQL as the token's user and returning the JSON
 * text the database built. route checks path, installed objects and token in that order, then
 * matches method and path; as_user_value runs the statement, and from_error turns a database
 * failure into PostgREST's error body. A foreign path gives no reply, so the caller can tell it
 * from a refusal.
 */
#include "profile_service.h"

#include <nlohmann/json.hpp>

#include <string>

#include "gateway.h"
#include "pg.h"

namespace test_backend::profile_service {

namespace {

using auth_service::Reply;

Reply postgrest_error(int status, const std::string& code, const std::string& message) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["code"] = code;
  body["details"] = nullptr;
  body["hint"] = nullptr;
  body["message"] = message;
  return {status, body.dump()};
}

// PostgREST's statuses for the errors these objects raise.
Reply from_error(const pg::Error& e) {
  const std::string& state = e.sqlstate();
  // Other states answer 400, for example 22007 for a malformed p_clicked_at.
  int status = 400;
  if (state == "P0002") status = 404;  // no_data_found
  if (state == "42501") status = 403;
  return postgrest_error(status, state, e.what());
}

// One statement as the user, answering its one text value.
std::string as_user_value(Gateway& gateway, const std::string& user_id, const std::string& sql,
                          const std::vector<std::optional<std::string>>& params) {
  std::string out;
  gateway.as_user(user_id, [&](PGconn* c) {
    const auto found = pg::rows(pg::exec(c, sql, params).get());
    // No row gives an empty string; an SQL null gives the text null, which is valid JSON in a 200
    // body.
    out = found.empty() || found[0].empty() ? "" : found[0][0].value_or("null");
  });
  return out;
}

}  // namespace

std::optional<Reply> route(Gateway& gateway, const Request& request) {
  const std::string path = request.path();
  const bool ours = path == "/rest/v1/profiles" || path == "/rest/v1/terms_versions" ||
                    path == "/rest/v1/rpc/set_display_name" || path == "/rest/v1/rpc/accept_terms";
  if (!ours) return std::nullopt;
  if (!gateway.profile_objects()) {
    // The server has not run the profile script: PostgREST knows neither table nor function.
    return postgrest_error(404, "PGRST205", "Could not find the table or function in the schema cache");
  }
  const std::optional<std::string> user = auth_service::bearer_user(gateway, request);
  if (!user) return postgrest_error(401, "PGRST301", "JWT expired");
  try {
    if (request.method == "GET" && path == "/rest/v1/profiles") {
      // json_agg over no rows is null, which coalesce turns into [], so a user who sees no row
      // gets an empty list.
      return Reply{200, as_user_value(gateway, *user,
                                      "SELECT coalesce(json_agg(json_build_object('display_name', display_name, "
                                      "'set_by', set_by)), '[]')::text FROM (SELECT display_name, set_by "
                                      "FROM public.profiles LIMIT 1) p",
                                      {})};
    }
    if (request.method == "GET" && path == "/rest/v1/terms_versions") {
      // The LIMIT sits in the inner query, because json_agg outside makes one row of all it is
      // given: with required versions 1 and 2, only 2 reaches it.
      return Reply{200, as_user_value(gateway, *user,
                                      "SELECT coalesce(json_agg(json_build_object('version', version)), '[]')::text "
                                      "FROM (SELECT version FROM public.terms_versions WHERE required "
                                      "ORDER BY version DESC LIMIT 1) t",
                                      {})};
    }
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no
    // object, so each text() below gives none and binds as NULL.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const auto text = [&](const char* key) -> std::optional<std::string> {
      const auto found = body.is_object() ? body.find(key) : body.end();
      if (found == body.end() || !found->is_string()) return std::nullopt;
      return found->get<std::string>();
    };
    if (request.method == "POST" && path == "/rest/v1/rpc/set_display_name") {
      return Reply{200, as_user_value(gateway, *user, "SELECT to_json(public.set_display_name($1))::text", {text("p_name")})};
    }
    if (request.method == "POST" && path == "/rest/v1/rpc/accept_terms") {
      // The answer has no body, so the call's value is dropped; a database failure still leaves
      // through the catch.
      as_user_value(gateway, *user, "SELECT public.accept_terms($1, $2, $3, $4::timestamptz)::text",
                    {text("p_version"), text("p_app_version"), text("p_platform"), text("p_clicked_at")});
      return Reply{204, ""};
    }
  } catch (const pg::Error& e) {
    return from_error(e);
  }
  // Reached by a known path with another method, such as POST on /rest/v1/profiles.
  return postgrest_error(405, "PGRST105", "Method not allowed");
}

}  // namespace test_backend::profile_service
