// The sync benchmarks' backend: the test backend's PostgreSQL with two accounts, one holding 10,000
// task rows with notes over 20 lists, one 50,000, pushed in slices of 200 as the exchange sends them; and libcurl alone making one exchange with the account's headers, the
// floor the REST transport is measured against.
#pragma once

#include <curl/curl.h>

#include <backend/auth_service.h>
#include <backend/gateway.h>
#include <backend/pg.h>
#include <backend/pg_server.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cloud/sync/realtime.h"
#include "cloud/sync/transport.h"
#include "seam/corebridge_json.h"

namespace sync_backend {

// The lists every account's tasks are spread over, as people keep them.
constexpr int LISTS = 20;
inline std::string list_id(int i) {
  const std::string n = std::to_string(i + 1);
  return "2b7d9c41-0000-4000-8000-" + std::string(12 - n.size(), '0') + n;
}

struct Backend {
  std::unique_ptr<test_backend::Gateway> gateway;
  struct Account {
    std::string id;
    std::string token;
  };
  Account small;
  Account large;
  // 100,000 tasks, made the first time it is asked for: most benchmarks never need it.
  const Account& largest() {
    if (largest_.id.empty()) largest_ = account("largest@example.com", 100000, true);
    return largest_;
  }

  Backend() {
    test_backend::PgServer& server = test_backend::PgServer::process();
    {
      auto admin = test_backend::pg::connect(server.conninfo("postgres"));
      test_backend::pg::exec(admin.get(), "DROP DATABASE IF EXISTS orvane_bench_sync");
      test_backend::pg::exec(
          admin.get(), std::string("CREATE DATABASE orvane_bench_sync TEMPLATE ") + test_backend::TEMPLATE_DATABASE);
    }
    gateway = std::make_unique<test_backend::Gateway>(test_backend::GatewayOptions{"bench-key", server.dir()});
    gateway->use_database("orvane_bench_sync");
    gateway->keep_log(false);
    small = account("small@example.com", 10000, true);
    large = account("large@example.com", 50000, true);
  }

  // A new account holding `rows` tasks, and their lists when `with_lists`.
  Account account(const std::string& email, int rows, bool with_lists = false) {
    Account a;
    a.id = test_backend::add_user(*gateway, {.email = email});
    a.token = test_backend::issue_session(*gateway, a.id)["access_token"].get<std::string>();
    cloud::SupabaseTransport t = transport(a);
    if (with_lists) {
      std::vector<corebridge::Json> lists;
      for (int i = 0; i < LISTS; ++i)
        lists.push_back({{"id", list_id(i)},
                         {"name", "Course " + std::to_string(i + 1)},
                         {"color", "#4A9FFF"},
                         {"sort_order", i},
                         {"updated_at", "2025-03-01T09:05:07.123Z"},
                         {"deleted_at", nullptr},
                         {"user_id", a.id}});
      t.push("genres", lists);
    }
    for (int i = 0; i < rows; i += 200) t.push("tasks", task_rows(a.id, i, std::min(200, rows - i)));
    return a;
  }

  cloud::SupabaseTransport transport(const Account& a) const {
    return cloud::SupabaseTransport({gateway->url(), "bench-key"}, a.token);
  }

  Account largest_;

  static std::vector<corebridge::Json> task_rows(const std::string& user, int from, int count) {
    std::vector<corebridge::Json> rows;
    for (int i = from; i < from + count; ++i) {
      rows.push_back(
          {{"id", "6f1c2a9e-0000-4000-8000-" + std::to_string(100000000000 + i)},
           {"genre_id", list_id(i % LISTS)},
           {"title", "Read chapter " + std::to_string(i) + " of the course notes"},
           {"description",
            "Summarise the main points, list the open questions and note what to read next. " + std::string(420, 'x')},
           {"minutes", 25 + i % 90},
           {"due_at", "2025-03-0" + std::to_string(1 + i % 9) + "T17:00:00+01:00"},
           {"completed", i % 3 == 0},
           {"completed_at", nullptr},
           {"created_at", "2025-02-01T09:00:00+01:00"},
           {"sort_order", i},
           {"is_project", false},
           {"parent_id", nullptr},
           {"updated_at", "2025-03-01T09:05:07.123Z"},
           {"deleted_at", nullptr},
           {"user_id", user}});
    }
    return rows;
  }
};

// Made once per process, kept to its end.
inline Backend& backend() {
  static Backend* kept = new Backend();
  return *kept;
}

inline std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// libcurl alone: one exchange with the account's headers, gzip accepted and unpacked, the body
// kept as bytes.
inline std::string curl_alone(const std::string& url, const std::string& token, const std::string* body = nullptr,
                              bool push = false) {
  CURL* c = curl_easy_init();
  std::string out;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "apikey: bench-key");
  headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
  headers = curl_slist_append(headers, "Accept: application/json");
  if (push) {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Prefer: resolution=merge-duplicates,return=minimal");
    headers = curl_slist_append(headers, ("x-orvane-device: " + cloud::realtime::DEVICE()).c_str());
  }
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  if (body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  if (curl_easy_perform(c) != CURLE_OK) out.clear();
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return out;
}

}  // namespace sync_backend
