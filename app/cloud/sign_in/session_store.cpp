#include "cloud/sign_in/session_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cloud/http/answer_json.h"
#include "core/base/json_io.h"
#include "platform/secret_service.h"
#include "shell/file_io.h"
#include "system/diagnostics.h"
#include "system/paths.h"

namespace cloud::auth {

namespace {

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.cloud.auth");
  return logger;
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A record the controller can sign in with: a refresh token and an account id, both texts.
bool usable_text(const corebridge::Json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

// The record a place holds, or none for anything else: a failing place, nothing stored, text
// that is not a JSON object with a refresh token and an account id.
std::optional<corebridge::Json> record_in(Backend& place) {
  std::optional<std::string> text;
  try {
    text = place.get();
  } catch (...) {
    return std::nullopt;
  }
  if (!text || text->empty()) return std::nullopt;
  // Parsed without exceptions: a parser's message may quote the text, and the text is a secret.
  corebridge::Json record = corebridge::Json::parse(*text, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return std::nullopt;
  if (!usable_text(record, "refresh_token") || !usable_text(record, "user_id")) return std::nullopt;
  const auto provider = record.find("provider");
  if (provider == record.end() || !provider->is_string() || !answer_json::truthy(*provider)) {
    record["provider"] = providers::DEFAULT_ID;
  }
  return record;
}

}  // namespace

std::optional<std::string> KeychainBackend::get() { return platform::secret_service::lookup(SERVICE, ACCOUNT); }

void KeychainBackend::set(const std::string& value) {
  platform::secret_service::store(SERVICE, ACCOUNT, KEYCHAIN_LABEL, value);
}

void KeychainBackend::clear() { platform::secret_service::clear(SERVICE, ACCOUNT); }

std::optional<std::string> FileBackend::get() {
  // A link would sign in with whatever file it names, and a pipe or a device would be waited on.
  const Descriptor file{::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ELOOP) log().warning("refused the saved sign-in " + path_.string() + ": it is a link");
    return std::nullopt;  // missing, unreadable
  }
  struct stat info{};
  if (::fstat(file.fd, &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) {
    log().warning("refused the saved sign-in " + path_.string() + ": it is not a regular file");
    return std::nullopt;
  }
  // Narrowed and still used: the sign-in's next refresh replaces the token others could read,
  // which refusing it would not. Only one that stays readable by others is refused.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    if (::fchmod(file.fd, S_IRUSR | S_IWUSR) != 0) {
      const std::string why = std::strerror(errno);
      log().warning("refused the saved sign-in " + path_.string() + ": other users may read it, and its mode can't be "
                    "narrowed: " + why);
      return std::nullopt;
    }
    log().warning("the saved sign-in " + path_.string() + " was open to other users; now only its owner may read it");
  }
  std::string text;
  char buffer[4096];
  while (text.size() <= MAX_RECORD_BYTES) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (text.size() > MAX_RECORD_BYTES) throw std::length_error("the saved session's file is too large");
  if (!orvane::utf8_valid(text)) throw std::invalid_argument("the saved session's file is not UTF-8 text");
  return text;
}

void FileBackend::set(const std::string& value) {
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path());
  // The record replaces the name in its folder: a link there goes, and what it named is never
  // written.
  struct stat info{};
  if (::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    log().warning("the saved sign-in " + path_.string() + " was a link; a file of its own replaces it");
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
      throw file_io::FileError("can't replace the link " + path_.string() + ": " + std::strerror(errno));
    }
  }
  file_io::write_private(path_, value);
}

void FileBackend::clear() { file_io::remove_private(path_); }

std::string session_record(const Session& session) {
  corebridge::Json record = corebridge::Json::object();
  record["refresh_token"] = session.refresh_token;
  record["user_id"] = session.user_id;
  record["email"] = session.email;
  record["provider"] = session.provider;
  return corebridge::json_dumps(record);
}

SessionStore::SessionStore(std::shared_ptr<Backend> backend, std::shared_ptr<Backend> fallback)
    : backend_(std::move(backend)), fallback_(std::move(fallback)) {
  if (!backend_ && !fallback_) fallback_ = std::make_shared<FileBackend>(paths::support_dir() / SESSION_FILE);
  if (!backend_) backend_ = std::make_shared<KeychainBackend>();
}

std::optional<corebridge::Json> SessionStore::load() {
  if (fallback_) {
    if (auto record = record_in(*fallback_)) return record;
  }
  return record_in(*backend_);
}

void SessionStore::save(const Session& session) {
  const std::string record = session_record(session);
  try {
    backend_->set(record);
  } catch (...) {
    if (!fallback_) throw;
    // The primary's older record must not outlive the new one there (its failure is ignored:
    // load reads the fallback first).
    try {
      backend_->clear();
    } catch (...) {
    }
    fallback_->set(record);
    return;
  }
  if (!fallback_) return;
  try {
    fallback_->clear();
  } catch (...) {
    // A copy that will not go is at least the new one.
    fallback_->set(record);
  }
}

void SessionStore::clear() {
  for (Backend* place : {backend_.get(), fallback_.get()}) {
    if (place == nullptr) continue;
    try {
      place->clear();
    } catch (...) {
    }
  }
}

}  // namespace cloud::auth
