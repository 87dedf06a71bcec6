// The reading side of the controller: who is signed in, the status line, the one place a
// failure becomes a text, and the question whether the auth service answers at all.
#include <chrono>

#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "rules/timefmt.h"

namespace cloud::controller {

namespace {

// An age of 44 seconds reads "just now"; from 45 on the clock time is shown.
constexpr double JUST_NOW_S = 45.0;

QString q(const std::string& text) { return QString::fromStdString(text); }

// A text of the saved record: its value when it is a string, else none.
std::optional<std::string> saved_text(const corebridge::Json& saved, const char* key) {
  const auto found = saved.find(key);
  // A value of another type counts as missing, so an odd record cannot make get throw.
  if (found == saved.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

namespace detail {

// Works on UTF-8 bytes, and each replaced character gives one space however many bytes it had:
// "a\r\nb" becomes a and b with two spaces between them, while the three bytes e2 80 a8 become a
// single space. A sequence cut off at the end of the text is copied as it is.
std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for below 0x20,
    // turning accented letters into spaces.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      out += ' ';
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out += ' ';
      // Skips the second byte; the loop's own step then moves past the pair.
      ++i;
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      out += ' ';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}


}  // namespace detail

using detail::one_line;

auth::SessionStore& CloudController::sessions() {
  // Made on first use; a store already set is kept.
  if (!_sessions) _sessions = std::make_shared<auth::SessionStore>();
  return *_sessions;
}

// A saved record alone is enough, so held_session() can be null while this is true, and callers
// have to check it.
bool CloudController::signed_in() const { return held_session() || held_saved(); }

QString CloudController::email() const {
  if (const SessionPtr session = held_session()) return q(session->email);
  if (const SavedPtr saved = held_saved()) return q(saved_text(*saved, "email").value_or(""));
  return {};
}

QString CloudController::provider_id() const {
  if (const SessionPtr session = held_session()) return q(session->provider);
  if (const SavedPtr saved = held_saved()) {
    const std::string provider = saved_text(*saved, "provider").value_or("");
    return q(provider.empty() ? std::string(providers::DEFAULT_ID) : provider);
  }
  // Nobody is signed in: the answer is the method last chosen in sign_in, or the default before
  // that.
  std::lock_guard lock(share_->held_mutex);
  return q(share_->provider_id);
}

std::optional<std::string> CloudController::user_id() const {
  if (const SessionPtr session = held_session()) return session->user_id;
  if (const SavedPtr saved = held_saved()) return saved_text(*saved, "user_id");
  return std::nullopt;
}

// The order of the checks is their priority. Waiting for the browser comes first, since
// connect_provider can run while signed in. An error hides the sync time, and "Offline." is shown
// as "Offline. Will retry."
QString CloudController::status_text() const {
  if (signing_in_) return QStringLiteral("Waiting for your browser…");
  if (!signed_in()) return {};
  if (syncing_) return QStringLiteral("Syncing…");
  if (error_ && !error_->isEmpty()) return offline_ ? *error_ + QStringLiteral(" Will retry.") : *error_;
  const std::int64_t waiting = store_->pending_changes();
  if (!last_sync_) return QStringLiteral("Not synced yet");
  const auto age = timefmt::now_local().instant() - last_sync_->instant();
  const double seconds = std::chrono::duration<double>(age).count();
  QString line = QStringLiteral("Synced ");
  // After 30 seconds with 3 changes pending and live on, the line reads "Synced just now · 3
  // changes waiting · live". A negative age, after the clock was set back, also counts as just
  // now.
  line += seconds < JUST_NOW_S ? QStringLiteral("just now") : q(timefmt::strftime(*last_sync_, "%H:%M"));
  if (waiting != 0)
    line += QStringLiteral(" · ") + QString::number(waiting) +
            (waiting == 1 ? QStringLiteral(" change waiting") : QStringLiteral(" changes waiting"));
  if (live_) line += QStringLiteral(" · live");
  return line;
}

// Signals even when nothing differs, so a caller that raises signing_in_ just before gets that
// shown by the same signal.
void CloudController::_set_error(std::optional<QString> message, bool offline) {
  error_ = std::move(message);
  offline_ = offline;
  emit state_changed();
}

void CloudController::dismiss_error() {
  if (error_ || offline_) _set_error(std::nullopt);
}

void CloudController::check_online() {
  // No value means not answered yet, so an old result is not shown as current while the check
  // runs.
  reachable_ = std::nullopt;
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(detail::ONLINE_THREAD, [share] {
    bool reachable = false;
    try {
      reachable = share->online_check();
    } catch (...) {
      reachable = false;  // a check that fails counts as no answer
    }
    share->relay([reachable](CloudController& owner) { emit owner._online_checked(reachable); });
  });
}

void CloudController::_on_online_checked(bool reachable) {
  reachable_ = reachable;
  emit state_changed();
}

// Being offline returns before anything is logged. Otherwise one_line cleans only the log text;
// the returned message keeps its line breaks.
QString CloudController::_describe(const Failure& exc) {
  if (exc.kind == Failure::Kind::Cloud) {
    if (exc.offline()) return QStringLiteral("Offline.");
    log().warning("cloud request failed (HTTP " + std::to_string(exc.status) + "): " + one_line(exc.message));
    return q(exc.message);
  }
  log().log(diagnostics::Level::Error, "sync failed", one_line(exc.type_name) + ": " + one_line(exc.message));
  return QStringLiteral("Something went wrong: ") + q(exc.message);
}

}  // namespace cloud::controller
