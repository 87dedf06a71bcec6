// Header-only C++ face of liborvane_core: LibraryCore and call_pure over the C interface,
// raising one exception type per error kind.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane_core.h"

namespace orvane_core {

// The ordinary errors of the core. `kind()` is the orvane_error_kind that produced it.
class CoreException : public std::runtime_error {
 public:
  CoreException(int kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  int kind() const noexcept { return kind_; }

 private:
  int kind_;
};

class ValueError : public CoreException {
  using CoreException::CoreException;
};
class TypeError : public CoreException {
  using CoreException::CoreException;
};
class OverflowError : public CoreException {
  using CoreException::CoreException;
};
class KeyError : public CoreException {
  using CoreException::CoreException;
};
class AttributeError : public CoreException {
  using CoreException::CoreException;
};
// Unknown method, bad arguments, SQLite, JSON, I/O, account mismatch, already borrowed.
class RuntimeError : public CoreException {
  using CoreException::CoreException;
};

// A broken invariant or a call from the wrong thread. Deliberately not a CoreException, so
// handlers for ordinary errors do not swallow it.
class Fault : public std::exception {
 public:
  explicit Fault(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

struct CallResult {
  std::string result;
  std::vector<std::string> events;
};

// A text the core returned, owned here and read in place: a whole listing runs to megabytes,
// and copying it costs as much as writing it.
class CoreText {
 public:
  explicit CoreText(const orvane_core_api& api) : api_(&api) {}
  ~CoreText() { api_->free_text(p_); }
  CoreText(CoreText&& o) noexcept : api_(o.api_), p_(std::exchange(o.p_, nullptr)) {}
  CoreText& operator=(CoreText&&) = delete;
  CoreText(const CoreText&) = delete;
  CoreText& operator=(const CoreText&) = delete;
  char** out() { return &p_; }
  std::string_view view() const { return p_ ? std::string_view(p_) : std::string_view(); }
  std::string str() const { return std::string(view()); }

 private:
  const orvane_core_api* api_;
  char* p_ = nullptr;
};

struct CallText {
  CoreText result;
  std::vector<std::string> events;
};

namespace detail {

[[noreturn]] inline void raise(const orvane_core_api& api, int code, orvane_error& err) {
  std::string message = err.message ? err.message : "";
  api.free_text(err.message);
  err.message = nullptr;
  switch (code) {
    case ORVANE_ERR_VALUE: throw ValueError(code, message);
    case ORVANE_ERR_TYPE: throw TypeError(code, message);
    case ORVANE_ERR_OVERFLOW: throw OverflowError(code, message);
    case ORVANE_ERR_KEY: throw KeyError(code, message);
    case ORVANE_ERR_ATTRIBUTE: throw AttributeError(code, message);
    case ORVANE_ERR_FAULT: throw Fault(message);
    default: throw RuntimeError(code, message);
  }
}

inline void check(const orvane_core_api& api, int code, orvane_error& err) {
  if (code != ORVANE_OK) raise(api, code, err);
}

inline std::vector<std::string> split_events(const std::string& joined) {
  std::vector<std::string> events;
  std::size_t start = 0;
  while (start < joined.size()) {
    std::size_t end = joined.find('\n', start);
    if (end == std::string::npos) end = joined.size();
    events.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return events;
}

}  // namespace detail

// One open library. Bound to the thread that created it.
class LibraryCore {
 public:
  explicit LibraryCore(std::string_view path, std::string_view app_version = "0.0.0",
                       const orvane_core_api& api = *orvane_core_get_api())
      : api_(&api) {
    orvane_error err{};
    lib_ = api_->library_open(path.data(), path.size(), app_version.data(), app_version.size(), &err);
    if (!lib_) detail::raise(*api_, err.kind, err);
  }
  // A second object on a library another object of this process holds open, for commands alone
  // (see orvane_library_attach).
  static LibraryCore attach(std::string_view path, std::string_view app_version = "0.0.0",
                            const orvane_core_api& api = *orvane_core_get_api()) {
    orvane_error err{};
    orvane_library* lib = api.library_attach(path.data(), path.size(), app_version.data(), app_version.size(), &err);
    if (!lib) detail::raise(api, err.kind, err);
    return LibraryCore(api, lib);
  }
  ~LibraryCore() {
    if (lib_) api_->library_close(lib_);
  }
  LibraryCore(LibraryCore&& o) noexcept : api_(o.api_), lib_(std::exchange(o.lib_, nullptr)) {}
  LibraryCore& operator=(LibraryCore&& o) noexcept {
    if (this != &o) {
      if (lib_) api_->library_close(lib_);
      api_ = o.api_;
      lib_ = std::exchange(o.lib_, nullptr);
    }
    return *this;
  }
  LibraryCore(const LibraryCore&) = delete;
  LibraryCore& operator=(const LibraryCore&) = delete;

  // The result read in place; `call` copies it into a string.
  CallText call_text(std::string_view method, std::string_view args_json) {
    require_open();
    orvane_error err{};
    CoreText result(*api_), events(*api_);
    int code = api_->library_call(lib_, method.data(), method.size(), args_json.data(), args_json.size(), result.out(),
                                  events.out(), &err);
    detail::check(*api_, code, err);
    return {std::move(result), detail::split_events(events.str())};
  }
  CallResult call(std::string_view method, std::string_view args_json) {
    CallText out = call_text(method, args_json);
    return {out.result.str(), std::move(out.events)};
  }
  void release() { simple(api_->library_release); }
  void reopen() { simple(api_->library_reopen); }
  void checkpoint() { simple(api_->library_checkpoint); }
  std::string path() {
    require_open();
    orvane_error err{};
    CoreText text(*api_);
    detail::check(*api_, api_->library_path(lib_, text.out(), &err), err);
    return text.str();
  }

 private:
  LibraryCore(const orvane_core_api& api, orvane_library* lib) : api_(&api), lib_(lib) {}
  // A moved-from object holds no library: a run-time error about the object, as a borrow is.
  void require_open() const {
    if (!lib_) throw RuntimeError(ORVANE_ERR_BORROWED, "core is closed");
  }
  void simple(int (*fn)(orvane_library*, orvane_error*)) {
    require_open();
    orvane_error err{};
    detail::check(*api_, fn(lib_, &err), err);
  }

  const orvane_core_api* api_;
  orvane_library* lib_ = nullptr;
};

// The result read in place; `call_pure` copies it into a string.
inline CoreText call_pure_text(std::string_view method, std::string_view args_json,
                               const orvane_core_api& api = *orvane_core_get_api()) {
  orvane_error err{};
  CoreText result(api);
  detail::check(
      api, api.call_pure(method.data(), method.size(), args_json.data(), args_json.size(), result.out(), &err), err);
  return result;
}

inline std::string call_pure(std::string_view method, std::string_view args_json,
                             const orvane_core_api& api = *orvane_core_get_api()) {
  return call_pure_text(method, args_json, api).str();
}

}  // namespace orvane_core
