// The account's JSON call over loopback beside libcurl alone doing the same work (its own gzip
// decoding, then nlohmann's parser): a 1 KB answer, and a 1 MiB page sent gzipped. Then one
// TLS call through the process's shared trust list beside the same call with curl reading the
// list file itself. Each pair alternates its two sides within one run; the counters give each
// side's time per call and their ratio (ours / the other).
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <backend/gzip_bytes.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "alternating.h"
#include "cloud/http/http.h"
#include "cloud/http/http_trust.h"
#include "system/paths.h"

namespace {

test_backend::Gateway* gateway = nullptr;
std::string list_file;  // the shipped list and the gateway's authority, for curl to read

// About 1 KB: one account-sized answer.
std::string small_answer() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (int i = 0; i < 6; ++i) {
    out.push_back({{"id", "00000000-0000-4000-8000-00000000000" + std::to_string(i)},
                   {"title", "Write the weekly report " + std::to_string(i)},
                   {"minutes", 30 + i},
                   {"updated_at", "2025-03-01T09:05:07.123Z"}});
  }
  return out.dump();
}

// About 1 MiB of sync rows.
std::string page() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  std::size_t size = 0;
  for (int i = 0; size < (1u << 20); ++i) {
    nlohmann::ordered_json row = {{"id", "6f1c2a9e-0000-4000-8000-" + std::to_string(100000000000 + i)},
                                  {"genre_id", "2b7d9c41-0000-4000-8000-000000000001"},
                                  {"title", "Read chapter " + std::to_string(i) + " of the course notes"},
                                  {"description", "Summarise the main points and list the open questions."},
                                  {"minutes", 25 + i % 90},
                                  {"due_at", "2025-03-0" + std::to_string(1 + i % 9) + "T17:00:00+01:00"},
                                  {"completed", i % 3 == 0},
                                  {"sort_order", i},
                                  {"is_project", false},
                                  {"parent_id", nullptr},
                                  {"updated_at", "2025-03-01T09:05:07.123Z"},
                                  {"deleted_at", nullptr},
                                  {"server_updated_at", "2025-03-01T09:05:07.123456+00:00"}};
    size += row.dump().size() + 1;
    out.push_back(std::move(row));
  }
  return out.dump();
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// libcurl alone: a fresh handle, curl's own gzip decoding, nlohmann's parser.
nlohmann::json curl_alone(const std::string& url, const char* ca_file) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  if (ca_file != nullptr) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  return nlohmann::json::parse(body);
}

using alternating::alternate;

void BM_JsonSmall(benchmark::State& state) {
  const std::string url = gateway->url() + "/small";
  alternate(
      state, [&] { return cloud::http::request_json("GET", url); }, [&] { return curl_alone(url, nullptr); });
}
BENCHMARK(BM_JsonSmall)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sync pull page, under the pull's cap.
void BM_JsonPageGzipped(benchmark::State& state) {
  const std::string url = gateway->url() + "/page";
  alternate(
      state, [&] { return cloud::http::request_json("GET", url, {.max_bytes = cloud::http::MAX_PULL_BYTES}); },
      [&] { return curl_alone(url, nullptr); });
}
BENCHMARK(BM_JsonPageGzipped)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TlsSharedListVsCurlReadingIt(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/small";
  alternate(
      state, [&] { return cloud::http::request_json("GET", url); },
      [&] { return curl_alone(url, list_file.c_str()); });
}
BENCHMARK(BM_TlsSharedListVsCurlReadingIt)->Repetitions(5)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto owned = test_backend::Gateway::alone();
  gateway = owned.get();
  gateway->keep_log(false);
  gateway->answer("/small", {.body = small_answer()});
  const std::string rows = page();
  const std::string packed = test_backend::gzip(rows);
  std::printf("page: %zu bytes, %zu gzipped\n", rows.size(), packed.size());
  gateway->answer("/page", {.headers = {{"Content-Encoding", "gzip"}}, .body = packed});

  cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  std::ifstream in(paths::resource_path("cacert.pem"), std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (shipped.empty()) {
    std::fprintf(stderr, "no cacert.pem: build the program first\n");
    return 1;
  }
  list_file = (std::filesystem::temp_directory_path() / ("orvane-bench-ca-" + std::to_string(::getpid()) + ".pem"))
                  .string();
  std::ofstream(list_file, std::ios::binary) << shipped << "\n" << test_backend::Gateway::authority_pem();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(list_file);
  return 0;
}
