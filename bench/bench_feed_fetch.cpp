// The calendar download of the goals' feed from the loopback TLS server, plain and gzipped,
// beside libcurl alone (a bare handle, the same trust and server, curl's own zlib unpacking),
// and a 2 KB feed through the shipped trust list beside the same download trusting one
// certificate. Each pair alternates its two sides within one run; a table follows the runs.
#include <benchmark/benchmark.h>

#include <backend/gateway.h>
#include <backend/gzip_bytes.h>
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "cloud/http/http_trust.h"
#include "goal_feed_text.h"
#include "goal_table.h"
#include "imports/feed_fetch.h"

namespace {

using goal_table::timed;

// A borrowed pointer into the Gateway that main owns. main sets it before the benchmarks run and
// keeps the owner alive until after the table is printed, so the benchmark functions use it
// without a null check.
test_backend::Gateway* gateway = nullptr;
X509_STORE* one_certificate = nullptr;

// Write callback for libcurl, which may call it many times for one body, so each piece is
// appended. It must return the full size * count: a smaller number tells libcurl that the write
// failed, and the transfer is aborted.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// Makes and drops a handle on each call, so every download pays for its own connection and TLS
// handshake and nothing is reused from the call before. The handle is cleaned up before the result
// code is checked, so a failed transfer throws without leaking it.
std::string curl_alone(const std::string& url, bool gzip) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // This option both sends the Accept-Encoding header and turns on unpacking. Without it, a
  // gzipped answer would reach keep still packed.
  if (gzip) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  cloud::http::use_trust(curl);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  return body;
}

// Both sides in turns, so that both see the same machine.
template <typename Ours, typename Theirs>
void pair_up(benchmark::State& state, const std::string& ours_name, Ours ours, const std::string& theirs_name,
             Theirs theirs) {
  // The parity of n picks who goes first: iteration 0 runs ours then theirs, iteration 1 theirs
  // then ours. Whatever advantage there is in going second is thus split between the sides.
  long n = 0;
  for (auto _ : state) {
    if (n++ % 2 == 0) {
      timed(ours_name, [&] { benchmark::DoNotOptimize(ours()); });
      timed(theirs_name, [&] { benchmark::DoNotOptimize(theirs()); });
    } else {
      timed(theirs_name, [&] { benchmark::DoNotOptimize(theirs()); });
      timed(ours_name, [&] { benchmark::DoNotOptimize(ours()); });
    }
  }
}

void BM_FetchFeedPlain(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/plain.ics";
  pair_up(
      state, "plain", [&] { return feed_fetch::fetch_feed(url); }, "curl plain",
      [&] { return curl_alone(url, false); });
}
BENCHMARK(BM_FetchFeedPlain)->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FetchFeedGzipped(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/packed.ics";
  // fetch_feed is called just as for the plain feed, while the bare handle has to be told to ask
  // for gzip.
  pair_up(
      state, "gzipped", [&] { return feed_fetch::fetch_feed(url); }, "curl gzipped",
      [&] { return curl_alone(url, true); });
}
BENCHMARK(BM_FetchFeedGzipped)->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FetchFeedShippedList(benchmark::State& state) {
  const std::string url = gateway->tls_url() + "/small.ics";
  // Passed by address in each call on the second side, so it has to outlive pair_up. Both sides
  // fetch the same small address through fetch_feed and differ only in the transport's trust
  // store.
  feed_fetch::Transport one;
  one.trust = one_certificate;
  pair_up(
      state, "shipped list", [&] { return feed_fetch::fetch_feed(url); }, "one certificate",
      [&] { return feed_fetch::fetch_feed(url, {.transport = &one}); });
}
BENCHMARK(BM_FetchFeedShippedList)->MinTime(2.0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads certificates one after another until none is left in the text, so a bundle of several
// works as well as a single one. The caller owns the returned store and must free it.
X509_STORE* store_of(const std::string& pem) {
  X509_STORE* store = X509_STORE_new();
  // The memory BIO reads straight from pem without copying it, so the string must stay unchanged
  // until BIO_free.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    // X509_STORE_add_cert takes a reference of its own, so the one from the read is released here.
    X509_free(cert);
  }
  BIO_free(bio);
  // The loop ends on a failed read, which leaves an error in OpenSSL's queue for this thread. It
  // is cleared so that a later TLS call does not mistake it for its own.
  ERR_clear_error();
  return store;
}

void print_goals() {
  using namespace goal_table;
  header("Calendar download");
  goal("fetch_feed, goals' feed plain", "plain", "libcurl alone", "curl plain", "<= 1.15x");
  goal("fetch_feed, goals' feed gzipped", "gzipped", "libcurl alone", "curl gzipped", "<= 1.15x");
  // A benchmark filter can leave this pair out, so both sample sets must be there before their
  // medians are read. The goal is a difference in milliseconds, not a ratio, hence row instead of
  // goal.
  if (have("shipped list") && have("one certificate")) {
    const double more = median_ms("shipped list") - median_ms("one certificate");
    row("fetch_feed, 2 KB feed, shipped list", ms(median_ms("shipped list")),
        "one certificate " + ms(median_ms("one certificate")), ms(more) + " more", "<= 5 ms more");
  }
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto owned = test_backend::Gateway::alone();
  gateway = owned.get();
  gateway->keep_log(false);
  const std::string& feed = bench_goal_feed();
  const std::string packed = test_backend::gzip(feed);
  // The header is 30 bytes and each event 55, so the loop stops after 36 events at 2,010 bytes.
  // The closing line brings the feed to 2,025.
  std::string small = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  while (small.size() < 1980) small += "BEGIN:VEVENT\r\nUID:a@b\r\nSUMMARY:Lab report\r\nEND:VEVENT\r\n";
  small += "END:VCALENDAR\r\n";
  gateway->answer("/plain.ics", {.headers = {{"Content-Type", "text/calendar"}}, .body = feed});
  gateway->answer("/packed.ics",
                  {.headers = {{"Content-Type", "text/calendar"}, {"Content-Encoding", "gzip"}}, .body = packed});
  gateway->answer("/small.ics", {.headers = {{"Content-Type", "text/calendar"}}, .body = small});
  // The loopback server's authority has to be trusted before the first download, since both
  // fetch_feed with its default transport and the bare handle verify against the program's trust.
  cloud::http::trust_extra(test_backend::Gateway::authority_pem());
  one_certificate = store_of(test_backend::Gateway::authority_pem());
  std::printf("feed: %zu bytes, %zu gzipped; small feed: %zu bytes; trust list: %s\n", feed.size(), packed.size(),
              small.size(), cloud::http::trust_source().c_str());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_goals();
  // Freed only after the runs, because BM_FetchFeedShippedList hands this store to fetch_feed.
  X509_STORE_free(one_certificate);
  return 0;
}
