// The update feed's fetch of a 4 KB feed from the loopback TLS server beside libcurl alone
// fetching and parsing the same bytes with the same trust, alternating within one run.
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <curl/curl.h>

#include <cstdio>
#include <string>

#include "alternating.h"
#include "cloud/http_trust.h"
#include "updates/update_feed.h"

namespace {

test_backend::Gateway* gateway = nullptr;

// About 4 KB: a feed entry with release notes.
std::string feed() {
  std::string notes = "# Orvane 1.8.0\n";
  while (notes.size() < 3600) notes += "- Lists keep their colours when synced from another computer.\n";
  return nlohmann::ordered_json{{"mac_zip_url", "https://releases.example/Orvane-1.8.0.zip"},
                                {"mac_zip_sha256", std::string(64, 'a')},
                                {"version", "1.8.0"},
                                {"notes", notes},
                                {"dmg_url", "https://releases.example/Orvane-1.8.0.dmg"},
                                {"assets", {{"macos", "https://releases.example/Orvane-1.8.0.dmg"},
                                            {"windows", "https://releases.example/Orvane-1.8.0.exe"}}},
                                {"published_at", "2026-12-01T10:00:00Z"},
                                {"min_os", "13.0"},
                                {"name", "Orvane"}}
      .dump();
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

nlohmann::ordered_json curl_alone(const std::string& url) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  cloud::http::use_trust(curl);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  return nlohmann::ordered_json::parse(body);
}

void BM_FetchUpdate4KB(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/latest.json";
  alternating::alternate(
      state, [&] { return updates::fetch_update(url); }, [&] { return curl_alone(url); });
}
BENCHMARK(BM_FetchUpdate4KB)->Repetitions(5)->MinTime(1.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto owned = test_backend::Gateway::alone();
  gateway = owned.get();
  gateway->keep_log(false);
  const std::string body = feed();
  std::printf("feed: %zu bytes (goal: fetch_update <= 1.3x libcurl alone)\n", body.size());
  gateway->answer("/latest.json", {.body = body});
  cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
