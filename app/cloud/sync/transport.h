// The sync engine's connection to the account's tables over the backend's REST interface: an
// upsert of rows, a page of rows changed after a cursor, and a probe for lists already on the
// account. One instance per sync and access token, used on the sync worker only; it also keeps
// the server's clock from the last pull answer.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/sign_in/auth_session.h"
#include "cloud/http/http.h"
#include "cloud/sync/sync_records.h"

namespace cloud {

class SupabaseTransport : public engine::Transport {
 public:
  using Json = engine::Json;

  // For the process's backend settings. `deadline`: the seconds each push and pull may take in
  // all (http::SYNC_DEADLINE; tests shorten it).
  explicit SupabaseTransport(const std::string& access_token);
  SupabaseTransport(const auth::Service& service, const std::string& access_token,
                    double deadline = http::SYNC_DEADLINE);

  // The table's address: only the five synced tables and "user_settings" have one; any other
  // name raises std::invalid_argument.
  std::string _url(std::string_view table) const;

  bool has_remote_lists() override;
  // Upserts on the table's conflict key, tagged with this run's device so that its own realtime
  // ping is recognised; nothing is sent for no rows.
  void push(const std::string& table, std::span<const Json> rows) override;
  // An empty body, null or [] is no rows; an answer that is not an array of objects raises
  // CloudError("The server sent something unexpected", 502), and one of more than `limit` rows
  // CloudError("The server sent more than expected", 502) as soon as its reader passes them.
  std::vector<Json> pull(const std::string& table, const std::optional<std::string>& after, int limit) override;
  // The same answers read the same way; the server's clock is left as the last pull set it.
  std::vector<Json> sweep(const std::string& table, const std::string& stamp,
                          const std::optional<std::string>& after_key, int limit) override;
  // The rows' tie keys alone, at most `limit` of them.
  std::size_t stamped(const std::string& table, const std::string& stamp, int limit) override;
  // From the Date header of the last pull answer; none when it had no readable one.
  std::optional<timefmt::AwareDateTime> server_time() const override { return server_time_; }

 private:
  // One page's call: its rows capped at `limit`.
  Json get_page(const std::string& address, int limit, std::map<std::string, std::string>* answer_headers);

  std::string base_;
  std::vector<std::pair<std::string, std::string>> headers_;
  double deadline_;
  std::optional<timefmt::AwareDateTime> server_time_;
};

namespace transport {

// The upsert's conflict target of a table: "user_id,key" for "user_settings", "user_id,id" for
// the synced tables; none for any other name.
std::optional<std::string_view> _conflict(std::string_view table);
// The column that orders the rows sharing one stamp: "key" for "user_settings", else "id".
std::string_view _tie_key(std::string_view table);

// An Internet message date (RFC 5322, the HTTP Date's IMF-fixdate among them): an optional
// "Day," then day, month name, year, hh:mm[:ss] and a zone "GMT", "UT", "UTC" or +hhmm/-hhmm.
// None for any other text.
std::optional<timefmt::AwareDateTime> _read_date(std::string_view text);

// A list of columns for a query ("a,b"): each column quoted, the commas kept.
std::string _quote_columns(std::string_view columns);

}  // namespace transport

}  // namespace cloud
