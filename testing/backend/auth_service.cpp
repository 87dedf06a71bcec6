/*
 * Answers auth requests out of PostgreSQL tables, so that sessions, tokens and flows live in the
 * database and the code here holds no state between calls. A request enters at route, which picks
 * a handler; handlers for a signed-in account first turn the bearer token into a session and
 * account. Sign-in runs in two steps: authorize stores or finds a flow and redirects with its
 * code, then exchange spends that code and opens a session. Exchange, refresh and issue_session
 * all end in token_answer, which stores the new token pair inside the caller's transaction.
 */
#include "auth_service.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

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
  // Each byte becomes two hex digits, so 16 bytes give a token of 32 characters.
  std::string raw(bytes, '\0');
  // RAND_bytes reports success with 1. On any other result the buffer can't be relied on, so the
  // call throws instead of handing out a guessable token.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up don't turn into negative indexes:
  // 0xa7 gives index 10, then 7, and so "a7".
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Whole seconds, the fraction dropped. Expiry times are stored and compared in this unit.
std::int64_t epoch_seconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

Reply json_reply(int status, const nlohmann::ordered_json& body) { return {status, body.dump()}; }

// A query value or path segment as sent, decoded: "+" a space (in a query), "%XX" its byte.
std::string decoded(std::string_view text, bool plus_for_space = true) {
  // The value of one hex digit, or -1 for any other character, which lets the caller leave a
  // malformed escape as it is.
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && plus_for_space) {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      // "%2F" becomes 2 * 16 + 15 = 47, the slash. An escape cut short, such as "%4" at the end,
      // or one with a wrong digit falls to the last branch and keeps its percent sign.
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      // Skips the two digits just used; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A missing parameter and an empty one both come back as an empty string, so callers test for
// emptiness alone.
std::string query_value(const Request& request, std::string_view name) {
  return decoded(request.query(name).value_or(""));
}

// Letters, digits and "_.-~" as they are, every other byte "%XX".
std::string quoted_value(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a character of several UTF-8 bytes becomes several escapes: "é" gives
  // "%C3%A9", and a space gives "%20".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
        c == '-' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// RFC 7636's S256: the verifier's SHA-256 digest in URL-safe Base64 without padding.
std::string s256(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : digest) {
    // High bits shifted out of the 32 were already written: at most 4 are pending when the next 8
    // arrive, so 12 are enough.
    bits = (bits << 8) | c;
    count += 8;
    // Takes six bits at a time from the top of those pending. Three bytes leave 2, then 4, then 0
    // bits over, and the pattern starts again.
    while (count >= 6) {
      out += alphabet[(bits >> (count - 6)) & 63];
      count -= 6;
    }
  }
  // The digest's 256 bits give 42 full characters and leave 4 bits. These are moved up by two zero
  // bits to make the 43rd character, with no "=" after it.
  if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
  return out;
}

Reply redirect(const std::string& location) { return {302, "", {{"Location", location}}}; }

std::string with_query(const std::string& address, const std::string& query) {
  return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

Reply bad_jwt() { return json_reply(401, {{"code", 401}, {"error_code", "bad_jwt"}, {"msg", "invalid JWT"}}); }

// The error shape of the token, authorize and user handlers; log-out and unlinking answer with
// "code", "error_code" and "msg" instead.
Reply auth_error(int status, const char* error, const std::string& description) {
  return json_reply(status, {{"error", error}, {"error_description", description}});
}

// Runs `body` in one transaction as the database's owner.
template <typename Body>
auto in_transaction(Gateway& gateway, Body body) {
  // The result type is the body's own and must be default-constructible, since it is made before
  // the body runs. The null connection stands inside decltype and is not evaluated.
  decltype(body(static_cast<PGconn*>(nullptr))) out{};
  gateway.with_connection([&](PGconn* c) {
    pg::exec(c, "BEGIN");
    try {
      // A body that returns an error reply still commits; just an exception rolls back. So a body
      // must return its refusals before it writes anything that shouldn't stay.
      out = body(c);
      pg::exec(c, "COMMIT");
    } catch (...) {
      // The rollback's own result is dropped unchecked, so that the exception which caused it is
      // the one the caller sees.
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
  // Counted from the gateway's clock, not the database's. session_of compares with the same clock,
  // so a change to one needs the same change to the other.
  const std::int64_t expires_at = epoch_seconds(gateway.now()) + lifetime;
  pg::exec(c, "INSERT INTO auth.access_tokens (token, session_id, expires_at) VALUES ($1, $2, $3)",
           {access, session_id, std::to_string(expires_at)});
  // The refresh token is tied to the session and not to the access token, so a refresh can carry
  // the session on after the access token has expired.
  pg::exec(c, "INSERT INTO auth.refresh_tokens (token, session_id) VALUES ($1, $2)", {refresh_token, session_id});
  // Read on the same connection, so it sees a session or identity the open transaction has just
  // added. If no row comes back, at() throws and the caller's transaction is rolled back.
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
    // The join makes a token useless once its session is gone, which is how log-out takes effect
    // before the expiry time. The comparison is strict: a token with expires_at 1000 is refused
    // from second 1000 on.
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
  // A header no longer than the scheme has no token after it. The length test also comes first so
  // that the prefix compared is a full seven characters.
  if (header.size() <= scheme.size() || !same_name(std::string_view(header).substr(0, scheme.size()), scheme)) {
    return std::nullopt;
  }
  return session_of(gateway, header.substr(scheme.size()));
}

Reply refresh(Gateway& gateway, const Request& request) {
  // With the last argument false, malformed JSON gives a discarded value instead of an exception.
  // It is not an object, so it ends in the 400 below like any other wrong body.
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
    // No row was spent, so the token is either used up or unknown. The second query serves just to
    // choose between the two messages; both answer 400.
    if (spent.empty()) {
      const bool known = !rows(pg::exec(c, "SELECT 1 FROM auth.refresh_tokens WHERE token = $1", {token}).get()).empty();
      return auth_error(400, "invalid_grant",
                        known ? "Invalid Refresh Token: Already Used" : "Invalid Refresh Token: Refresh Token Not Found");
    }
    // The new pair belongs to the same session as the old token. If storing it throws, the
    // rollback also makes the old token unspent again, so the client can retry with it.
    return json_reply(200, token_answer(gateway, c, spent[0][0].value(), random_token(16)));
  });
}

Reply logout(Gateway& gateway, const Request& request) {
  const auto bearer = bearer_of(gateway, request);
  if (!bearer) return bad_jwt();
  // The scope decides which sessions go: "local" the bearer's own, "others" the account's
  // remaining ones, "global" all of them. Without the parameter it is "global".
  const std::string scope = request.query("scope").value_or("global");
  const char* sql = nullptr;
  if (scope == "local") {
    sql = "DELETE FROM auth.sessions WHERE id = $1 AND user_id = $2";
  } else if (scope == "others") {
    sql = "DELETE FROM auth.sessions WHERE id <> $1 AND user_id = $2";
  } else if (scope == "global") {
    // The test on $1 holds for any session id. It is there because the three statements share one
    // parameter list, and PostgreSQL has to find a use for $1 to know its type.
    sql = "DELETE FROM auth.sessions WHERE $1::uuid IS NOT NULL AND user_id = $2";
  } else {
    return json_reply(400, {{"code", 400}, {"error_code", "validation_failed"}, {"msg", "unsupported scope"}});
  }
  // Every statement also matches the account, so a log-out can't reach another account's sessions.
  gateway.with_connection([&](PGconn* c) { pg::exec(c, sql, {bearer->session_id, bearer->user_id}); });
  return {204, ""};
}

Reply delete_my_account(Gateway& gateway, const Request& request) {
  const auto bearer = bearer_of(gateway, request);
  if (!bearer) {
    // This route sits under /rest/v1, so its error has the members code, details, hint and
    // message, unlike bad_jwt's.
    return json_reply(401, {{"code", "PGRST301"}, {"details", nullptr}, {"hint", nullptr}, {"message", "JWT expired"}});
  }
  gateway.as_user(bearer->user_id, [](PGconn* c) { pg::exec(c, "SELECT public.delete_my_account()"); });
  return {204, ""};
}


// A new flow: its id and one-time code, bound to the challenge and to the account it signs into.
std::string start_flow(Gateway& gateway, const std::string& challenge, const std::string& provider,
                       const std::string& redirect_to, const std::string& user_id,
                       const std::optional<std::string>& link_to) {
  // The id and the code are separate values: the id may stand in the authorize address, while the
  // code appears first in the redirect back.
  const std::string id = random_token(12);
  gateway.with_connection([&](PGconn* c) {
    pg::exec(c,
             "INSERT INTO auth.flow_states (id, code, challenge, provider, redirect_to, user_id, link_to) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7)",
             {id, random_token(16), challenge, provider, redirect_to, user_id, link_to});
  });
  return id;
}

// The browser's first address, where the provider's consent page would be: back to the
// redirect address with a code of the account the knob names, or with the person's refusal.
// A link's address names its flow; a sign-in's is made here from its parameters.
Reply authorize(Gateway& gateway, const Request& request) {
  // With a flow id the parameters were checked when link_start stored them, so the other query
  // values are ignored.
  std::string flow = query_value(request, "flow");
  if (flow.empty()) {
    const std::string provider = query_value(request, "provider");
    const std::string redirect_to = query_value(request, "redirect_to");
    const std::string challenge = query_value(request, "code_challenge");
    const std::string method = query_value(request, "code_challenge_method");
    if (provider.empty() || redirect_to.empty() || challenge.empty() || (method != "s256" && method != "S256")) {
      return auth_error(400, "validation_failed", "provider, redirect_to and an s256 code_challenge are required");
    }
    // The account is settled before a flow is stored, so a refusal leaves no row behind and goes
    // straight back to the redirect address.
    const Gateway::BrowserAccount account = gateway.browser_account();
    if (!account.user_id) {
      std::string query = "error=access_denied";
      if (!account.refusal.empty()) query += "&error_description=" + quoted_value(account.refusal);
      return redirect(with_query(redirect_to, query));
    }
    flow = start_flow(gateway, challenge, provider, redirect_to, *account.user_id, std::nullopt);
  }
  std::vector<std::vector<std::optional<std::string>>> found;
  gateway.with_connection([&](PGconn* c) {
    // Both ways meet here and read the flow back by id. Opening the address again before the
    // exchange gives the same code; afterwards the flow is spent and the answer is 404.
    found = rows(pg::exec(c, "SELECT code, redirect_to FROM auth.flow_states WHERE id = $1 AND NOT spent", {flow}).get());
  });
  if (found.empty()) return auth_error(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
  return redirect(with_query(found[0][1].value(), "code=" + found[0][0].value()));
}

// The PKCE exchange: a code good once, and only with the verifier of its challenge.
Reply exchange(Gateway& gateway, const Request& request) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // A member that is missing or not a string reads as empty, as does every member when the body is
  // not an object, so the one check below covers all these cases.
  const auto text = [&](const char* key) {
    const auto found = body.is_object() ? body.find(key) : body.end();
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const std::string code = text("auth_code");
  const std::string verifier = text("code_verifier");
  if (code.empty() || verifier.empty()) {
    return auth_error(400, "validation_failed", "invalid request: both auth code and code verifier should be non-empty");
  }
  return in_transaction(gateway, [&](PGconn* c) {
    // The challenge is part of the condition, so a wrong verifier spends nothing and the right one
    // can still follow. Testing and spending in one statement lets one of two simultaneous
    // exchanges win.
    const auto spent = rows(pg::exec(c,
                                     "UPDATE auth.flow_states SET spent = true "
                                     "WHERE code = $1 AND NOT spent AND challenge = $2 "
                                     "RETURNING user_id::text, provider, link_to::text",
                                     {code, s256(verifier)})
                                .get());
    if (spent.empty()) {
      // A code that is still unspent here must have failed on its challenge; otherwise it is
      // unknown or used.
      const auto known =
          rows(pg::exec(c, "SELECT 1 FROM auth.flow_states WHERE code = $1 AND NOT spent", {code}).get());
      return known.empty() ? auth_error(400, "invalid_grant", "invalid flow state, no valid flow state found")
                           : auth_error(400, "invalid_grant", "code challenge does not match previously saved code verifier");
    }
    const std::string user_id = spent[0][0].value();
    const std::string provider = spent[0][1].value();
    // An identity is added when the flow is a link and signs into the account that started it. A
    // plain sign-in has a null link_to, which equals no string, and a link that signs into another
    // account just opens a session there.
    if (spent[0][2] == user_id) {
      const auto email = rows(pg::exec(c, "SELECT email FROM auth.users WHERE id = $1", {user_id}).get());
      const std::string subject = random_token(8);
      const nlohmann::json data = {{"email", email.at(0).at(0).value_or("")}, {"sub", subject}};
      // The NOT EXISTS keeps a provider the account already has from being added a second time.
      pg::exec(c,
               "INSERT INTO auth.identities (user_id, provider, provider_id, identity_data) "
               "SELECT $1, $2, $3, $4::jsonb WHERE NOT EXISTS "
               "(SELECT 1 FROM auth.identities WHERE user_id = $1 AND provider = $2)",
               {user_id, provider, subject, data.dump()});
    }
    const auto made =
        rows(pg::exec(c, "INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id::text", {user_id}).get());
    return json_reply(200, token_answer(gateway, c, made.at(0).at(0).value(), random_token(16)));
  });
}

Reply user_object(Gateway& gateway, const std::string& user_id) {
  std::vector<std::vector<std::optional<std::string>>> found;
  gateway.with_connection([&](PGconn* c) {
    found = rows(pg::exec(c, "SELECT auth.user_json($1)::text", {user_id}).get());
  });
  // The database's JSON text is passed on without being parsed. An SQL null becomes the JSON text
  // "null", so the body is still valid JSON.
  return {200, found.at(0).at(0).value_or("null")};
}

// The user's own metadata takes the members of "data".
Reply update_user(Gateway& gateway, const Request& request, const std::string& user_id) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return auth_error(400, "validation_failed", "the body must be a JSON object");
  const auto data = body.find("data");
  // A missing or null "data" changes nothing, and the request is answered with the user as it
  // stands.
  if (data != body.end() && !data->is_null()) {
    if (!data->is_object()) return auth_error(400, "validation_failed", "data must be an object");
    gateway.with_connection([&](PGconn* c) {
      // The || operator merges the top level alone: {"a":1,"b":2} with {"b":3} gives
      // {"a":1,"b":3}. A nested object is replaced whole, and a null member is stored as null, not
      // removed.
      pg::exec(c, "UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb WHERE id = $1",
               {user_id, data->dump()});
    });
  }
  return user_object(gateway, user_id);
}

// Starts linking a further method to the bearer's account: the browser's address, as JSON when
// "skip_http_redirect" is true, else as a redirect.
Reply link_start(Gateway& gateway, const Request& request, const std::string& user_id) {
  const std::string provider = query_value(request, "provider");
  const std::string redirect_to = query_value(request, "redirect_to");
  const std::string challenge = query_value(request, "code_challenge");
  const std::string method = query_value(request, "code_challenge_method");
  if (provider.empty() || redirect_to.empty() || challenge.empty() || (method != "s256" && method != "S256")) {
    return auth_error(400, "validation_failed", "provider, redirect_to and an s256 code_challenge are required");
  }
  // The account the flow signs into can be set on the gateway and defaults to the bearer's. The
  // bearer's id is stored beside it as link_to, so that exchange can tell whether the two agree.
  const std::string signs_into = gateway.link_account().value_or(user_id);
  const std::string flow = start_flow(gateway, challenge, provider, redirect_to, signs_into, user_id);
  const std::string url = gateway.url() + "/auth/v1/authorize?flow=" + flow;
  if (query_value(request, "skip_http_redirect") == "true") {
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["url"] = url;
    return json_reply(200, answer);
  }
  return redirect(url);
}

Reply unlink(Gateway& gateway, const std::string& identity_id, const std::string& user_id) {
  return in_transaction(gateway, [&](PGconn* c) {
    // The ids are compared as text, so a path segment that is no valid id simply matches nothing
    // and gives 404 instead of a failed cast.
    const auto all = rows(pg::exec(c, "SELECT id::text FROM auth.identities WHERE user_id = $1", {user_id}).get());
    bool own = false;
    for (const auto& row : all) own = own || row.at(0) == identity_id;
    if (!own) return json_reply(404, {{"code", 404}, {"error_code", "identity_not_found"}, {"msg", "Identity doesn't exist"}});
    // Comes after the ownership test, so a foreign id answers 404 even when the account has a
    // single identity. With two identities one may go; with one the answer is 422.
    if (all.size() < 2) {
      return json_reply(422, {{"code", 422},
                              {"error_code", "single_identity_not_deletable"},
                              {"msg", "User must have at least 1 identity after unlinking"}});
    }
    pg::exec(c, "DELETE FROM auth.identities WHERE id::text = $1 AND user_id = $2", {identity_id, user_id});
    return Reply{204, ""};
  });
}

}  // namespace

std::string add_user(Gateway& gateway, const TestUser& user) {
  // An account without providers is marked "email" and gets an empty list, and the loop below then
  // adds no identities.
  const nlohmann::json app_metadata = {
      {"provider", user.providers.empty() ? std::string("email") : user.providers.front()},
      {"providers", user.providers}};
  return in_transaction(gateway, [&](PGconn* c) {
    // An empty id is sent as null, so coalesce lets the database make one. User and identities
    // share a transaction, so a failed identity leaves no half-made account.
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

// Opens a session directly, without a flow or code, through the same token_answer as a real
// exchange. The answer travels as text because it is built as ordered JSON and returned as the
// plain kind.
nlohmann::json issue_session(Gateway& gateway, const std::string& user_id) {
  const std::string text = in_transaction(gateway, [&](PGconn* c) {
    const auto made = rows(
        pg::exec(c, "INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id::text", {user_id}).get());
    return token_answer(gateway, c, made.at(0).at(0).value(), random_token(16)).dump();
  });
  return nlohmann::json::parse(text);
}

namespace auth_service {

std::optional<std::string> bearer_user(Gateway& gateway, const Request& request) {
  const auto bearer = bearer_of(gateway, request);
  if (!bearer) return std::nullopt;
  return bearer->user_id;
}

// An empty result means the request is not handled here, which differs from an error reply. A
// known path with an unexpected method mostly ends that way too.
std::optional<Reply> route(Gateway& gateway, const Request& request) {
  const std::string path = request.path();
  if (request.method == "POST" && path == "/auth/v1/token") {
    const auto grant = request.query("grant_type");
    if (grant == "refresh_token") return refresh(gateway, request);
    if (grant == "pkce") return exchange(gateway, request);
    return auth_error(400, "unsupported_grant_type", "unsupported grant_type");
  }
  if (request.method == "POST" && path == "/auth/v1/logout") return logout(gateway, request);
  if (request.method == "GET" && path == "/auth/v1/authorize") return authorize(gateway, request);
  static constexpr std::string_view identities = "/auth/v1/user/identities/";
  const bool identity_route = path.starts_with(identities);
  if (path == "/auth/v1/user" || identity_route) {
    // Checked before the method, so any request to these paths without a good token gets 401, even
    // one that no branch below would take.
    const auto bearer = bearer_of(gateway, request);
    if (!bearer) return bad_jwt();
    if (path == "/auth/v1/user" && request.method == "GET") return user_object(gateway, bearer->user_id);
    if (path == "/auth/v1/user" && request.method == "PUT") return update_user(gateway, request, bearer->user_id);
    if (path == "/auth/v1/user/identities/authorize" && request.method == "GET") {
      return link_start(gateway, request, bearer->user_id);
    }
    if (identity_route && request.method == "DELETE") {
      // In a path a plus sign is an ordinary character, so it is not turned into a space.
      return unlink(gateway, decoded(path.substr(identities.size()), false), bearer->user_id);
    }
  }
  if (request.method == "POST" && path == "/rest/v1/rpc/delete_my_account") return delete_my_account(gateway, request);
  return std::nullopt;
}

}  // namespace auth_service

}  // namespace test_backend
