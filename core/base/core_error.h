// The one error type of the core: a kind and the text that travels with it.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

enum class ErrorKind {
  Value = 1,
  Type,
  Overflow,
  Key,
  Attribute,
  UnknownMethod,
  BadArguments,
  Sqlite,
  Json,
  Io,
  AccountMismatch,
};

struct CoreError {
  ErrorKind kind;
  std::string text;  // for UnknownMethod: the command name; otherwise the message without prefix

  // The message callers see: plain kinds bare, the others behind their prefix.
  std::string display() const;
};

inline CoreError core_error_value(std::string text) { return {ErrorKind::Value, std::move(text)}; }
inline CoreError core_error_type(std::string text) { return {ErrorKind::Type, std::move(text)}; }
inline CoreError core_error_overflow(std::string text) { return {ErrorKind::Overflow, std::move(text)}; }
inline CoreError core_error_bad_arguments(std::string text) { return {ErrorKind::BadArguments, std::move(text)}; }
inline CoreError core_error_unknown_method(std::string name) { return {ErrorKind::UnknownMethod, std::move(name)}; }
inline CoreError core_error_sqlite(std::string text) { return {ErrorKind::Sqlite, std::move(text)}; }
inline CoreError core_error_json(std::string text) { return {ErrorKind::Json, std::move(text)}; }
inline CoreError core_error_io(std::string text) { return {ErrorKind::Io, std::move(text)}; }
inline CoreError core_error_account_mismatch(std::string text) { return {ErrorKind::AccountMismatch, std::move(text)}; }

}  // namespace orvane
