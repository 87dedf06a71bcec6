// The saved sign-in, so that an account survives a restart: the refresh token, the account id,
// its e-mail and the sign-in method as one line of JSON, in the desktop's Secret Service or,
// where none answers, in "session.json" in the data folder, readable by its owner alone. The
// access token and its expiry are never stored. Runs on the UI thread; nothing here logs a
// record, only a file refused or narrowed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/sign_in/auth_session.h"
#include "seam/corebridge_json.h"

namespace cloud::auth {

// The Secret Service item's "service" and "account", and what the keyring shows as its name.
inline constexpr std::string_view SERVICE = "Orvane";
inline constexpr std::string_view ACCOUNT = "supabase-session";
inline constexpr std::string_view KEYCHAIN_LABEL = "Orvane sign-in";
// The file form, directly in the data folder.
inline constexpr std::string_view SESSION_FILE = "session.json";
// A saved record is some hundred bytes; a larger file is no record of ours.
inline constexpr std::size_t MAX_RECORD_BYTES = 65536;

// One place a saved session is kept.
class Backend {
 public:
  virtual ~Backend() = default;
  // The stored text; none when nothing is stored.
  virtual std::optional<std::string> get() = 0;
  virtual void set(const std::string& value) = 0;
  // Removes what is stored.
  virtual void clear() = 0;
};

// The item (SERVICE, ACCOUNT) in the Secret Service's default collection. Every failure reaches
// the caller, but clearing an item that is not there succeeds.
class KeychainBackend : public Backend {
 public:
  std::optional<std::string> get() override;
  void set(const std::string& value) override;
  void clear() override;
};

// A file of the owner's alone, and only a regular file at that name: `get` answers none when
// the file cannot be opened or read, and refuses (with a log line) a link, a pipe or anything
// else that is no regular file, never reading through it; a file past MAX_RECORD_BYTES or that
// is not UTF-8 raises. A file others may read is narrowed to mode 0600 and read (with a log
// line), or refused when its mode can't be changed. `set` creates the folder when missing and replaces the name in one rename
// of a written and flushed file of mode 0600 beside it, so a failure or a kill leaves the old
// record or the new one, whole, and never one readable by others; a link at the name is
// replaced itself, and the file it names is never written. `clear` deletes the name (a link, not
// what it names), and ignores every failure.
class FileBackend : public Backend {
 public:
  explicit FileBackend(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

  std::optional<std::string> get() override;
  void set(const std::string& value) override;
  void clear() override;

 private:
  std::filesystem::path path_;
};

// The record of a session: "refresh_token", "user_id", "email", "provider", in this order, on
// one line, ASCII only (\u escapes beyond it).
std::string session_record(const Session& session);

// The saved session over a primary place and an optional fallback. Without either given: the
// Secret Service, and "session.json" in the data folder (made here when missing); a primary
// given alone has no fallback. Keeps nothing in memory.
class SessionStore {
 public:
  explicit SessionStore(std::shared_ptr<Backend> backend = nullptr, std::shared_ptr<Backend> fallback = nullptr);

  // The saved record as its JSON object, with "provider" the default method when it names none;
  // none when no place holds a record with a refresh token and an account id. The fallback is
  // read first: every save that reaches the primary deletes it, so a record there is the newer.
  // Never fails.
  std::optional<corebridge::Json> load();

  // Writes the record to the primary place and then deletes the fallback's. When the primary
  // refuses, its old record is cleared (as far as it lets) and the fallback takes the new one.
  // Raises the fallback's failure, or the primary's when there is no fallback.
  void save(const Session& session);

  // Removes the saved session from both places; never fails.
  void clear();

  Backend& backend() const { return *backend_; }
  Backend* fallback() const { return fallback_.get(); }

 private:
  std::shared_ptr<Backend> backend_;
  std::shared_ptr<Backend> fallback_;
};

}  // namespace cloud::auth
