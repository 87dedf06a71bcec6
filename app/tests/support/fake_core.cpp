/*
 * Copies the real core's function table, puts wrappers over five of its entries and hands the copy
 * to corebridge. Each wrapper logs its operation first, then either answers by itself or forwards
 * through g_real. The wrappers and the readers at the end share one Control through g_control, so
 * install() has to run before any of them.
 */
#include "tests/support/fake_core.h"

#include <cstdlib>
#include <cstring>

#include "seam/corebridge.h"

namespace fake_core {

namespace {

Control* g_control = nullptr;
const orvane_core_api* g_real = nullptr;
orvane_core_api g_api{};

// Copies size() + 1 bytes so the terminating NUL comes along. The table keeps the real core's
// free_text, which therefore also receives texts made here.
char* dup(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.data(), s.size() + 1);
  return p;
}

std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "\n" : "") + v[i];
  return out;
}

// True when this occurrence of `op` is the one told to fail.
bool should_fail(const std::string& op) {
  // Counts down to the chosen occurrence: with fail_at["call"] = 2 the first call lowers it to 1
  // and passes, the second lowers it to 0 and fails, and later ones see 0 and pass.
  auto it = g_control->fail_at.find(op);
  if (it == g_control->fail_at.end() || it->second <= 0) return false;
  return --it->second == 0;
}

int injected(orvane_error* err, const std::string& op) {
  int kind = op == "release" ? ORVANE_ERR_FAULT : ORVANE_ERR_SQLITE;
  err->kind = kind;
  err->message = dup(op == "release" ? "injected release failure" : "sqlite: injected " + op + " failure");
  return kind;
}

orvane_library* fake_open(const char* path, size_t path_len, const char* version, size_t version_len,
                          orvane_error* err) {
  g_control->log.push_back("open " + std::string(version, version_len));
  if (should_fail("open")) {
    // With no return code here, a null handle beside the filled err is what reports the failure.
    injected(err, "open");
    return nullptr;
  }
  return g_real->library_open(path, path_len, version, version_len, err);
}

int fake_call(orvane_library* lib, const char* method, size_t method_len, const char* args, size_t args_len,
              char** result, char** events, orvane_error* err) {
  std::string name(method, method_len);
  g_control->log.push_back("call " + name + " " + std::string(args, args_len));
  // Runs ahead of every lookup below, so the hook can still change how this very call is answered.
  if (g_control->during_call) g_control->during_call(name);
  // An injected failure wins over a refusal, and a refusal over a canned result.
  if (should_fail("call")) return injected(err, "call");
  if (auto refused = g_control->refused.find(name); refused != g_control->refused.end()) {
    err->kind = ORVANE_ERR_VALUE;
    err->message = dup(refused->second);
    return ORVANE_ERR_VALUE;
  }
  auto canned = g_control->canned.find(name);
  if (canned != g_control->canned.end()) {
    err->kind = ORVANE_OK;
    err->message = nullptr;
    *result = dup(canned->second.result);
    *events = dup(join(canned->second.events));
    return ORVANE_OK;
  }
  int rc = g_real->library_call(lib, method, method_len, args, args_len, result, events, err);
  auto replaced = g_control->events.find(name);
  if (rc == ORVANE_OK && replaced != g_control->events.end()) {
    // The real text is freed before its pointer is overwritten, or it would leak. A failed call
    // keeps what the core reported.
    g_real->free_text(*events);
    *events = dup(join(replaced->second));
  }
  return rc;
}

int fake_simple(const char* op, int (*real)(orvane_library*, orvane_error*), orvane_library* lib, orvane_error* err) {
  g_control->log.push_back(op);
  if (should_fail(op)) return injected(err, op);
  return real(lib, err);
}

int fake_release(orvane_library* lib, orvane_error* err) {
  return fake_simple("release", g_real->library_release, lib, err);
}
int fake_reopen(orvane_library* lib, orvane_error* err) {
  return fake_simple("reopen", g_real->library_reopen, lib, err);
}
int fake_checkpoint(orvane_library* lib, orvane_error* err) {
  return fake_simple("checkpoint", g_real->library_checkpoint, lib, err);
}

}  // namespace

Control& install() {
  // Without this, a second install() would take g_api for the real table and the wrappers would
  // forward to themselves.
  corebridge::_use_module_for_tests(nullptr);
  g_real = &corebridge::module();
  // References from an earlier install() end here.
  delete g_control;
  g_control = new Control();
  // Entries not replaced below go straight to the real core, unlogged.
  g_api = *g_real;
  g_api.library_open = fake_open;
  g_api.library_call = fake_call;
  g_api.library_release = fake_release;
  g_api.library_reopen = fake_reopen;
  g_api.library_checkpoint = fake_checkpoint;
  corebridge::_use_module_for_tests(&g_api);
  return *g_control;
}

// Leaves g_control alone, so the log can still be read afterwards.
void uninstall() { corebridge::_use_module_for_tests(nullptr); }

Control& control() { return *g_control; }

std::vector<std::string> ops() {
  std::vector<std::string> out;
  for (const auto& entry : g_control->log) {
    if (entry.rfind("call ", 0) == 0) {
      // The search starts just past "call ": in "call get_meta {}" it finds the space at 13,
      // leaving "call get_meta".
      auto space = entry.find(' ', 5);
      out.push_back(entry.substr(0, space));
    } else if (entry.rfind("open ", 0) == 0) {
      out.push_back("open");
    } else {
      out.push_back(entry);
    }
  }
  return out;
}

std::string last_args(const std::string& method) {
  // The trailing space keeps "get" from matching "get_meta".
  std::string prefix = "call " + method + " ";
  for (auto it = g_control->log.rbegin(); it != g_control->log.rend(); ++it)
    if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
  return "";
}

}  // namespace fake_core
