// The exported boundary: the only place where the core's errors become error codes and where
// anything thrown inside (a broken invariant) is caught and reported as a fault.
#include "orvane_core.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/commands/command_frame.h"
#include "core/base/core_warning.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/text_pool.h"

// What the opaque C handle points to. `owner` is fixed when the handle is made. `borrow` can be a
// plain int because Borrow touches it only after confirming that the caller is on the owner
// thread. Deleting the handle destroys the Library it owns.
struct orvane_library {
  std::unique_ptr<orvane::Library> lib;
  std::thread::id owner;
  int borrow = 0;  // 0 free, >0 shared users, -1 one exclusive user
};

namespace {

// The mutex covers hook and context as a pair, so a warning cannot combine a new hook with an old
// context.
struct WarningHook {
  std::mutex mu;
  orvane_warning_hook hook = nullptr;
  void* context = nullptr;
};

// Built on first use, so a warning raised during static initialisation still finds it ready.
WarningHook& warning_hook() {
  static WarningHook h;
  return h;
}

// The hook runs with the mutex held. It must therefore not set another hook or cause another
// warning on the same thread, because the mutex is not recursive. Without a hook the message goes
// to stderr.
void warn(const char* message) {
  auto& h = warning_hook();
  std::lock_guard<std::mutex> lock(h.mu);
  if (h.hook) h.hook(message, h.context);
  else std::fprintf(stderr, "orvane_core warning: %s\n", message);
}

void warn_text(const std::string& message) { warn(message.c_str()); }

// The core's own warnings reach the same hook.
[[maybe_unused]] const bool kWarningSinkSet = (orvane::core_set_warning_sink(&warn_text), true);

// Allocated with malloc because orvane_free passes any address it does not find in the table to
// std::free. Returns null when memory runs out.
char* dup_text(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  return out;
}

// Large results (a whole listing runs to megabytes) are handed over in the string that holds
// them rather than copied: orvane_free finds the string by the address it gave out.
constexpr std::size_t kHandOverBytes = 64 * 1024;

// The key is the address of the string's own characters. Holding the string by unique_ptr keeps
// the object in place when the map rehashes, so the address given out stays valid.
struct HandedOver {
  std::mutex mu;
  std::unordered_map<const char*, std::unique_ptr<std::string>> texts;
};

HandedOver& handed_over() {
  static auto* h = new HandedOver();  // never destroyed: texts may be freed during exit
  return *h;
}

// Below 65536 bytes the caller gets a malloc copy and the string goes to the text pool at once.
// From that size on the string itself is kept in the table until orvane_free is called with its
// address.
char* hand_over(std::string&& s) {
  if (s.size() < kHandOverBytes) {
    char* copy = dup_text(s);
    orvane::text_pool_give(std::move(s));
    return copy;
  }
  auto owned = std::make_unique<std::string>(std::move(s));
  // The address is taken after the string has moved to its final place and before `owned` is moved
  // into the table, which leaves `owned` null.
  char* p = owned->data();
  auto& h = handed_over();
  std::lock_guard<std::mutex> lock(h.mu);
  h.texts.emplace(p, std::move(owned));
  return p;
}

// Returns `kind` so that a caller can record the error and return its code in one statement. With
// a null `err` the message is dropped, but the code still gets through.
int set_error(orvane_error* err, int kind, const std::string& message) {
  if (err) {
    err->kind = kind;
    err->message = dup_text(message);
  }
  return kind;
}

// An earlier message is forgotten here, not freed, so a caller that reuses the struct must free
// the message first.
void clear_error(orvane_error* err) {
  if (err) {
    err->kind = ORVANE_OK;
    err->message = nullptr;
  }
}

// The kind is passed on by its number, so the values of the core's error kinds have to stay equal
// to those of orvane_error_kind.
int report(orvane_error* err, const orvane::CoreError& e) {
  return set_error(err, static_cast<int>(e.kind), e.display());
}

// Calls, release and reopen take the library exclusively; checkpoint and path share it.
enum class Use { Shared, Exclusive };

// Checks the owner thread and takes the borrow; released when it goes out of scope.
class Borrow {
 public:
  // The order of the checks matters: the handle must be non-null before its owner is read, and the
  // thread must be the owner before the unsynchronised `borrow` is read. On failure `err` is
  // filled and nothing is taken, so callers test ok() and return code().
  Borrow(orvane_library* lib, Use use, orvane_error* err) : lib_(lib) {
    if (!lib) {
      code_ = set_error(err, ORVANE_ERR_TYPE, "the library object is NULL");
      return;
    }
    if (std::this_thread::get_id() != lib->owner) {
      code_ = set_error(err, ORVANE_ERR_FAULT,
                        "LibraryCore is bound to the thread that created it and cannot be used from another thread");
      return;
    }
    // Only the owner thread reaches this test, so a conflict means the library was entered again
    // from inside one of its own running operations. Exclusive use needs a count of 0; shared use
    // is refused only at -1.
    if (use == Use::Exclusive ? lib->borrow != 0 : lib->borrow < 0) {
      code_ = set_error(err, ORVANE_ERR_BORROWED, "LibraryCore is already borrowed");
      return;
    }
    lib->borrow = use == Use::Exclusive ? -1 : lib->borrow + 1;
    held_ = use;
    taken_ = true;
  }
  // A refused Borrow must change nothing here, or it would end the borrow of the operation that is
  // still running.
  ~Borrow() {
    if (taken_) lib_->borrow = held_ == Use::Exclusive ? 0 : lib_->borrow - 1;
  }
  bool ok() const { return taken_; }
  int code() const { return code_; }

 private:
  orvane_library* lib_;
  Use held_ = Use::Shared;
  bool taken_ = false;
  int code_ = ORVANE_OK;
};

// Runs the body of an exported function so that what it throws becomes ORVANE_ERR_FAULT instead of
// crossing the C boundary. A Borrow made inside the body is released during unwinding, before the
// catch block runs.
template <class F>
int guarded(orvane_error* err, F&& body) {
  clear_error(err);
  try {
    return body();
  } catch (const std::exception& e) {
    return set_error(err, ORVANE_ERR_FAULT, e.what());
  } catch (...) {
    return set_error(err, ORVANE_ERR_FAULT, "unknown fault");
  }
}

// Tests the pointer only: a text of length 0 with a non-null pointer passes. `code` is written
// only on failure.
bool require_text(const char* p, const char* name, orvane_error* err, int& code) {
  if (p) return true;
  code = set_error(err, ORVANE_ERR_TYPE, std::string("argument '") + name + "' must be str, not None");
  return false;
}

// The newline is the only separator and is not escaped, so an event name must not contain one. No
// events give an empty text.
std::string join_events(const std::vector<std::string>& events) {
  std::string out;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (i) out += '\n';
    out += events[i];
  }
  return out;
}

// Shared by open and attach, which differ only in the `open` callable. The handle comes back
// through `made` because guarded returns an int; on failure `made` stays null and the reason is in
// `err`.
template <class Open>
orvane_library* open_with(const char* path, size_t path_len, const char* app_version, size_t app_version_len,
                          orvane_error* err, Open&& open) {
  orvane_library* made = nullptr;
  guarded(err, [&]() -> int {
    int code = ORVANE_OK;
    if (!require_text(path, "path", err, code)) return code;
    // Unlike the path, the version may be null and then falls back to "0.0.0".
    std::string version = app_version ? std::string(app_version, app_version_len) : std::string("0.0.0");
    auto opened = open(std::filesystem::path(std::string(path, path_len)), std::move(version));
    if (!opened.ok()) return report(err, opened.error());
    auto handle = std::make_unique<orvane_library>();
    handle->lib = std::move(opened).value();
    // Ties the handle to the thread that opens or attaches it; Borrow and orvane_library_close
    // compare against this id.
    handle->owner = std::this_thread::get_id();
    // Ownership is given up as the last step, so an exception before this point still frees the
    // handle.
    made = handle.release();
    return ORVANE_OK;
  });
  return made;
}

}  // namespace

extern "C" {

orvane_library* orvane_library_open(const char* path, size_t path_len, const char* app_version, size_t app_version_len,
                                    orvane_error* err) {
  return open_with(path, path_len, app_version, app_version_len, err,
                   [](const std::filesystem::path& p, std::string v) { return orvane::library_open(p, std::move(v)); });
}

orvane_library* orvane_library_attach(const char* path, size_t path_len, const char* app_version,
                                      size_t app_version_len, orvane_error* err) {
  return open_with(path, path_len, app_version, app_version_len, err, [](const std::filesystem::path& p, std::string v) {
    return orvane::library_attach(p, std::move(v));
  });
}

int orvane_library_call(orvane_library* lib, const char* method, size_t method_len, const char* args_json,
                        size_t args_len, char** result_json, char** events, orvane_error* err) {
  return guarded(err, [&]() -> int {
    // Lives until the lambda returns, so the library stays borrowed while the result and events
    // are prepared. It also comes before the argument checks, so a wrong thread is reported ahead
    // of a null method.
    Borrow borrow(lib, Use::Exclusive, err);
    if (!borrow.ok()) return borrow.code();
    int code = ORVANE_OK;
    if (!require_text(method, "method", err, code) || !require_text(args_json, "args_json", err, code)) return code;
    auto out = orvane::lib_call(*lib->lib, std::string_view(method, method_len), std::string_view(args_json, args_len));
    if (!out.ok()) return report(err, out.error());
    // Either output pointer may be null, and that text is then dropped. Texts that are returned
    // belong to the caller until passed to orvane_free.
    if (result_json) *result_json = hand_over(std::move(out->result));
    if (events) *events = dup_text(join_events(out->events));
    return ORVANE_OK;
  });
}

int orvane_library_release(orvane_library* lib, orvane_error* err) {
  return guarded(err, [&]() -> int {
    Borrow borrow(lib, Use::Exclusive, err);
    if (!borrow.ok()) return borrow.code();
    // library_release yields a message only when something went wrong, and that message is
    // reported as a fault, not as an ordinary error.
    if (auto fault = orvane::library_release(*lib->lib)) return set_error(err, ORVANE_ERR_FAULT, *fault);
    return ORVANE_OK;
  });
}

int orvane_library_reopen(orvane_library* lib, orvane_error* err) {
  return guarded(err, [&]() -> int {
    Borrow borrow(lib, Use::Exclusive, err);
    if (!borrow.ok()) return borrow.code();
    auto s = orvane::library_reopen(*lib->lib);
    return s.ok() ? ORVANE_OK : report(err, s.error());
  });
}

int orvane_library_checkpoint(orvane_library* lib, orvane_error* err) {
  return guarded(err, [&]() -> int {
    Borrow borrow(lib, Use::Shared, err);
    if (!borrow.ok()) return borrow.code();
    auto s = orvane::library_checkpoint(*lib->lib);
    return s.ok() ? ORVANE_OK : report(err, s.error());
  });
}

int orvane_library_path(orvane_library* lib, char** path, orvane_error* err) {
  return guarded(err, [&]() -> int {
    Borrow borrow(lib, Use::Shared, err);
    if (!borrow.ok()) return borrow.code();
    // The interface promises UTF-8, which a file system path need not be, so the path goes through
    // utf8_sanitize before it is copied.
    if (path) *path = dup_text(orvane::utf8_sanitize(lib->lib->path.string()));
    return ORVANE_OK;
  });
}

// A null handle is ignored. There is no `err` here, so a call from the wrong thread can only be
// reported as a warning.
void orvane_library_close(orvane_library* lib) {
  if (!lib) return;
  if (std::this_thread::get_id() != lib->owner) {
    // Closing here would use the connection from a thread it does not belong to: keep the
    // object reachable instead, so it is neither closed nor counted as leaked.
    static std::mutex parked_mu;
    static auto* parked = new std::vector<orvane_library*>();  // never destroyed: stays reachable
    {
      // Several foreign threads may park handles at once. The lock ends with this block, before
      // warn runs the hook.
      std::lock_guard<std::mutex> lock(parked_mu);
      parked->push_back(lib);
    }
    warn("LibraryCore dropped on a thread other than the one that created it; its connection is left open");
    return;
  }
  try {
    delete lib;
  } catch (...) {
  }
}

// Works without a library handle, so there is no borrow to take and no owner thread to check.
int orvane_call_pure(const char* method, size_t method_len, const char* args_json, size_t args_len, char** result_json,
                     orvane_error* err) {
  return guarded(err, [&]() -> int {
    int code = ORVANE_OK;
    if (!require_text(method, "method", err, code) || !require_text(args_json, "args_json", err, code)) return code;
    auto out = orvane::lib_call_pure(std::string_view(method, method_len), std::string_view(args_json, args_len));
    if (!out.ok()) return report(err, out.error());
    if (result_json) *result_json = hand_over(std::move(*out));
    return ORVANE_OK;
  });
}

// Accepts both kinds of text that hand_over gives out, telling them apart by looking up the
// address. Null is ignored.
void orvane_free(char* text) {
  if (!text) return;
  std::unique_ptr<std::string> owned;
  {
    auto& h = handed_over();
    std::lock_guard<std::mutex> lock(h.mu);
    if (auto it = h.texts.find(text); it != h.texts.end()) {
      // The string is taken out and its entry erased under the lock, before its buffer can be
      // freed or reused; a stale entry could otherwise match a later text at the same address.
      // Handing it to the pool waits until the lock is released.
      owned = std::move(it->second);
      h.texts.erase(it);
    }
  }
  if (owned) orvane::text_pool_give(std::move(*owned));
  else std::free(text);
}

// Waits for a warning in progress, so once this returns the previous hook is no longer running and
// its context is no longer in use.
void orvane_set_warning_hook(orvane_warning_hook hook, void* context) {
  auto& h = warning_hook();
  std::lock_guard<std::mutex> lock(h.mu);
  h.hook = hook;
  h.context = context;
}

const orvane_core_api* orvane_core_get_api(void) {
  // The initialisers are positional and must follow the member order of orvane_core_api, where
  // library_attach comes last. The table is static: callers share one pointer and do not free it.
  static const orvane_core_api api = {
      ORVANE_ABI_VERSION,      orvane_library_open,
      orvane_library_call,     orvane_library_release,
      orvane_library_reopen,   orvane_library_checkpoint,
      orvane_library_path,     orvane_library_close,
      orvane_call_pure,        orvane_free,
      orvane_set_warning_hook, orvane_library_attach,
  };
  return &api;
}

}  // extern "C"
