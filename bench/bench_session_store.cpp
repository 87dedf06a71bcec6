// The saved session, which runs on the UI thread: SessionStore's save then load against a real
// Secret Service (gnome-keyring on a bus of the benchmark's own, started here, its keyrings in
// the temporary folder) beside one bare secret_password_lookup_sync of the same item, in the same
// run (floor: at most 3 times it and under 20 ms), and beside a bare store and lookup; and the
// file form's save then load beside a plain write, rename and read of the same record without
// fsync (the ratio printed: the flushes are the difference). TMPDIR=/dev/shm puts both on tmpfs.
#include <benchmark/benchmark.h>
#include <libsecret/secret.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "alternating.h"
#include "cloud/sign_in/session_store.h"
#include "tests/support/private_keyring.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;  // the file form's data folder

cloud::auth::Session session() {
  cloud::auth::Session s;
  s.access_token = "access";
  s.refresh_token = "rt-4f9c0a1b2d3e4f5a6b7c8d9e";
  s.expires_at = 1767225600;
  s.user_id = "4a1f0c2e-0000-4000-8000-000000000001";
  s.email = "ada@example.com";
  return s;
}

// What any Secret Service client asks to read and write the item: its two attributes.
const SecretSchema& bare_schema() {
  static const SecretSchema schema = {"org.freedesktop.Secret.Generic",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return schema;
}

[[noreturn]] void fail(GError* error) {
  const std::string why = std::string("the Secret Service failed: ") + error->message;
  g_error_free(error);
  throw std::runtime_error(why);
}

std::string bare_lookup() {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(&bare_schema(), nullptr, &error, "service", "Orvane", "account",
                                             "supabase-session", nullptr);
  if (error != nullptr) fail(error);
  std::string out = found != nullptr ? found : "";
  secret_password_free(found);
  return out;
}

void bare_store(const std::string& value) {
  GError* error = nullptr;
  secret_password_store_sync(&bare_schema(), SECRET_COLLECTION_DEFAULT, "Orvane sign-in", value.c_str(), nullptr,
                             &error, "service", "Orvane", "account", "supabase-session", nullptr);
  if (error != nullptr) fail(error);
}

double ms_of(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Each save follows a refresh, so each writes a new token. Three sides in turn, their order
// rotated: ours, the bare lookup (the floor), and a bare store and lookup, the Secret Service's
// own part of ours (a keyring writes its file on every store, on disk unless TMPDIR says else).
void BM_SaveLoadInTheKeyringBesideOneLookup(benchmark::State& state) {
  cloud::auth::SessionStore store(std::make_shared<cloud::auth::KeychainBackend>(),
                                  std::make_shared<cloud::auth::FileBackend>(folder / "keyring-fallback.json"));
  cloud::auth::Session s = session();
  long n = 0;
  double sums[3] = {};
  const std::function<void()> sides[3] = {
      [&] {
        s.refresh_token = "rt-ours-" + std::to_string(n);
        store.save(s);
        benchmark::DoNotOptimize(store.load());
      },
      [&] { benchmark::DoNotOptimize(bare_lookup()); },
      [&] {
        bare_store(cloud::auth::session_record(s) + std::to_string(n));
        benchmark::DoNotOptimize(bare_lookup());
      }};
  try {
    for (auto _ : state) {
      for (int k = 0; k < 3; ++k) {
        const int side = static_cast<int>((n + k) % 3);
        sums[side] += ms_of(sides[side]);
      }
      ++n;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double count = static_cast<double>(n);
  state.counters["ours_ms"] = sums[0] / count;
  state.counters["lookup_ms"] = sums[1] / count;
  state.counters["store_lookup_ms"] = sums[2] / count;
  state.counters["ratio"] = sums[0] / sums[1];
  state.counters["over_bare"] = sums[0] / sums[2];
  state.SetLabel("floor: ratio <= 3, ours_ms < 20");
}
BENCHMARK(BM_SaveLoadInTheKeyringBesideOneLookup)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveLoadInTheFileBesideAPlainWrite(benchmark::State& state) {
  const fs::path path = folder / "session.json";
  cloud::auth::SessionStore store(std::make_shared<cloud::auth::FileBackend>(path), nullptr);
  const cloud::auth::Session s = session();
  const std::string text = cloud::auth::session_record(s);
  const fs::path plain = folder / "plain.json";
  const fs::path plain_temp = folder / "plain.json.tmp";
  alternating::alternate(
      state,
      [&] {
        store.save(s);
        return store.load();
      },
      [&] {
        std::ofstream(plain_temp, std::ios::binary | std::ios::trunc) << text;
        fs::rename(plain_temp, plain);
        std::ifstream in(plain, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      });
  state.SetLabel("ratio printed: fsync of the file and its folder against none");
}
BENCHMARK(BM_SaveLoadInTheFileBesideAPlainWrite)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  app_testing::PrivateKeyring keyring;
  if (!keyring.ready()) {
    std::fprintf(stderr, "no Secret Service to measure: %s\n", keyring.missing().toLocal8Bit().constData());
    return 1;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toLocal8Bit().constData(), 1);
  folder = fs::temp_directory_path() / ("orvane-bench-session-" + std::to_string(QCoreApplication::applicationPid()));
  fs::create_directories(folder);
  std::printf("the keyrings and the file form under %s\n", fs::temp_directory_path().c_str());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cloud::auth::KeychainBackend().clear();
  fs::remove_all(folder);
  return 0;
}
