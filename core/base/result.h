// A value or a CoreError: how every core operation answers (nothing inside the core throws).
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "core/base/core_error.h"

namespace orvane {

// Holds exactly one of a value or an error, told apart by the variant's index. Both constructors
// are implicit, so a function can return either one directly. Callers check ok() before value() or
// error().
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(CoreError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  // Returns a reference into this Result, so the value must be moved out before a temporary Result
  // ends.
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const CoreError& error() const& {
    assert(!ok());
    return std::get<1>(v_);
  }
  CoreError&& error() && {
    assert(!ok());
    return std::get<1>(std::move(v_));
  }

 private:
  std::variant<T, CoreError> v_;
};

// Success is the absence of an error, so a default-built Status, or return {}, means success.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(CoreError error) : e_(std::move(error)) {}

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const CoreError& error() const& {
    assert(!ok());
    return *e_;
  }
  CoreError&& error() && {
    assert(!ok());
    return std::move(*e_);
  }

 private:
  std::optional<CoreError> e_;
};

using Status = Result<void>;

}  // namespace orvane

// Early return of a failed Result from a function that answers a Result.
#define ORV_CONCAT_INNER(a, b) a##b
// The extra level lets __LINE__ expand to its number before ## joins it.
#define ORV_CONCAT(a, b) ORV_CONCAT_INNER(a, b)

// The do/while makes it one statement, usable after an unbraced if. It returns the bare CoreError,
// which converts to whatever Result the caller answers.
#define ORV_TRY(expr)                                                     \
  do {                                                                    \
    auto&& orv_try_result_ = (expr);                                      \
    if (!orv_try_result_.ok()) return std::move(orv_try_result_).error(); \
  } while (0)

// ORV_ASSIGN(auto x, expr): declares x from the value of a successful Result.
#define ORV_ASSIGN(decl, expr) ORV_ASSIGN_IMPL(ORV_CONCAT(orv_assign_, __LINE__), decl, expr)
// Has no enclosing block, because the declared name must outlive the macro; it therefore needs
// braces under an if.
#define ORV_ASSIGN_IMPL(tmp, decl, expr)        \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return std::move(tmp).error(); \
  decl = std::move(tmp).value()
