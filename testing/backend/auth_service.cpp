#include "auth_service.h"

#include <openssl/rand.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

#include "gateway.h"
#include "pg.h"

namespace test_backend {

namespace {

using Reply = auth_service::Reply;
using pg::rows;

// Random bytes as URL-safe text: the opaque tokens.
std::string random_token(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::int64_t epoch_seconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

Reply json_reply(int status, const nlohmann::ordered_json& body) { return {status, body.dump()}; }

Reply auth_error(int status, const char* error, const std::string& description) {
  return json_reply(status, {{"error", error}, {"error_description", description}});
}

// Runs `body` in one transaction as the database's owner.
template <typename Body>
auto in_transaction(Gateway& gateway, Body body) {
  decltype(body(static_cast<PGconn*>(nullptr))) out{};
  gateway.with_connection([&](PGconn* c) {
    pg::exec(c, "BEGIN");
    try {
      out = body(c);
      pg::exec(c, "COMMIT");
    } catch (...) {
      PQclear(PQexec(c, "ROLLBACK"));
      throw;
    }
  });
  return out;
}

// The token answer of a session: a new access token and the given refresh token.
nlohmann::ordered_json token_answer(Gateway& gateway, PGconn* c, const std::string& session_id,
                                    const std::string& refresh_token) {
  const std::string access = random_token(24);
  const std::int64_t lifetime = gateway.token_lifetime().count();
  const std::int64_t expires_at = epoch_seconds(gateway.now()) + lifetime;
  pg::exec(c, "INSERT INTO auth.access_tokens (token, session_id, expires_at) VALUES ($1, $2, $3)",
           {access, session_id, std::to_string(expires_at)});
  pg::exec(c, "INSERT INTO auth.refresh_tokens (token, session_id) VALUES ($1, $2)", {refresh_token, session_id});
  const auto user = rows(pg::exec(c,
                                  "SELECT auth.user_json(s.user_id)::text FROM auth.sessions s WHERE s.id = $1",
                                  {session_id})
                             .get());
  nlohmann::ordered_json answer = nlohmann::ordered_json::object();
  answer["access_token"] = access;
  answer["token_type"] = "bearer";
  answer["expires_in"] = lifetime;
  answer["expires_at"] = expires_at;
  answer["refresh_token"] = refresh_token;
  answer["user"] = nlohmann::ordered_json::parse(user.at(0).at(0).value());
  return answer;
}

// The session and account of a request's bearer access token, when it is one still good.
struct Bearer {
  std::string session_id;
  std::string user_id;
};

std::optional<Bearer> session_of(Gateway& gateway, const std::string& token) {
  std::optional<Bearer> out;
  gateway.with_connection([&](PGconn* c) {
    const auto found = rows(pg::exec(c,
                                     "SELECT s.id::text, s.user_id::text FROM auth.access_tokens a "
                                     "JOIN auth.sessions s ON s.id = a.session_id "
                                     "WHERE a.token = $1 AND a.expires_at > $2",
                                     {token, std::to_string(epoch_seconds(gateway.now()))})
                                .get());
    if (!found.empty()) out = Bearer{found[0][0].value(), found[0][1].value()};
  });
  return out;
}

std::optional<Bearer> bearer_of(Gateway& gateway, const Request& request) {
  const std::string header = request.header("Authorization");
  static constexpr std::string_view scheme = "Bearer ";
  if (header.size() <= scheme.size() || !same_name(std::string_view(header).substr(0, scheme.size()), scheme)) {
    return std::nullopt;
  }
  return session_of(gateway, header.substr(scheme.size()));
}

Reply refresh(Gateway& gateway, const Request& request) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  const auto given = body.is_object() ? body.find("refresh_token") : body.end();
  if (!body.is_object() || given == body.end() || !given->is_string() || given->get_ref<const std::string&>().empty()) {
    return auth_error(400, "invalid_request", "refresh_token required");
  }
  const std::string token = given->get<std::string>();
  return in_transaction(gateway, [&](PGconn* c) {
    // One refresh per token, even for two at the same time: the row is spent in one statement.
    const auto spent = rows(pg::exec(c,
                                     "UPDATE auth.refresh_tokens SET spent = true "
                                     "WHERE token = $1 AND NOT spent RETURNING session_id::text",
                                     {token})
                                .get());
    if (spent.empty()) {
      const bool known = !rows(pg::exec(c, "SELECT 1 FROM auth.refresh_tokens WHERE token = $1", {token}).get()).empty();
      return auth_error(400, "invalid_grant",
                        known ? "Invalid Refresh Token: Already Used" : "Invalid Refresh Token: Refresh Token Not Found");
    }
    return json_reply(200, token_answer(gateway, c, spent[0][0].value(), random_token(16)));
  });
}

Reply logout(Gateway& gateway, const Request& request) {
  const auto bearer = bearer_of(gateway, request);
  if (!bearer) return json_reply(401, {{"code", 401}, {"error_code", "bad_jwt"}, {"msg", "invalid JWT"}});
  const std::string scope = request.query("scope").value_or("global");
  const char* sql = nullptr;
  if (scope == "local") {
    sql = "DELETE FROM auth.sessions WHERE id = $1 AND user_id = $2";
  } else if (scope == "others") {
    sql = "DELETE FROM auth.sessions WHERE id <> $1 AND user_id = $2";
  } else if (scope == "global") {
    sql = "DELETE FROM auth.sessions WHERE $1::uuid IS NOT NULL AND user_id = $2";
  } else {
    return json_reply(400, {{"code", 400}, {"error_code", "validation_failed"}, {"msg", "unsupported scope"}});
  }
  gateway.with_connection([&](PGconn* c) { pg::exec(c, sql, {bearer->session_id, bearer->user_id}); });
  return {204, ""};
}

Reply delete_my_account(Gateway& gateway, const Request& request) {
  const auto bearer = bearer_of(gateway, request);
  if (!bearer) {
    return json_reply(401, {{"code", "PGRST301"}, {"details", nullptr}, {"hint", nullptr}, {"message", "JWT expired"}});
  }
  gateway.as_user(bearer->user_id, [](PGconn* c) { pg::exec(c, "SELECT public.delete_my_account()"); });
  return {204, ""};
}

}  // namespace

std::string add_user(Gateway& gateway, const TestUser& user) {
  const nlohmann::json app_metadata = {
      {"provider", user.providers.empty() ? std::string("email") : user.providers.front()},
      {"providers", user.providers}};
  return in_transaction(gateway, [&](PGconn* c) {
    const auto made = rows(pg::exec(c,
                                    "INSERT INTO auth.users (id, email, raw_app_meta_data, raw_user_meta_data) "
                                    "VALUES (coalesce($1::uuid, gen_random_uuid()), $2, $3::jsonb, $4::jsonb) "
                                    "RETURNING id::text",
                                    {user.id.empty() ? std::nullopt : std::optional<std::string>(user.id), user.email,
                                     app_metadata.dump(), user.user_metadata.dump()})
                               .get());
    const std::string id = made.at(0).at(0).value();
    for (const std::string& provider : user.providers) {
      const std::string subject = random_token(8);
      const nlohmann::json data = {{"email", user.email}, {"sub", subject}};
      pg::exec(c,
               "INSERT INTO auth.identities (user_id, provider, provider_id, identity_data) VALUES ($1, $2, $3, $4::jsonb)",
               {id, provider, subject, data.dump()});
    }
    return id;
  });
}

std::optional<std::string> user_of_access_token(Gateway& gateway, const std::string& token) {
  const auto found = session_of(gateway, token);
  return found ? std::optional<std::string>(found->user_id) : std::nullopt;
}

nlohmann::json issue_session(Gateway& gateway, const std::string& user_id) {
  const std::string text = in_transaction(gateway, [&](PGconn* c) {
    const auto made = rows(
        pg::exec(c, "INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id::text", {user_id}).get());
    return token_answer(gateway, c, made.at(0).at(0).value(), random_token(16)).dump();
  });
  return nlohmann::json::parse(text);
}

namespace auth_service {

std::optional<Reply> route(Gateway& gateway, const Request& request) {
  const std::string path = request.path();
  if (request.method == "POST" && path == "/auth/v1/token") {
    const auto grant = request.query("grant_type");
    if (grant == "refresh_token") return refresh(gateway, request);
    return auth_error(400, "unsupported_grant_type", "unsupported grant_type");
  }
  if (request.method == "POST" && path == "/auth/v1/logout") return logout(gateway, request);
  if (request.method == "POST" && path == "/rest/v1/rpc/delete_my_account") return delete_my_account(gateway, request);
  return std::nullopt;
}

}  // namespace auth_service

}  // namespace test_backend
