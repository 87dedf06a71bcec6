/*
 * Keeps one WebSocket joined to the account's channel on a thread of its own and turns what
 * arrives there into the owner's callbacks. The listener and its thread share a Run: the owner's
 * calls change it under its mutexes and post jobs to the thread's event loop, where a Session does
 * the socket and timer work. A session goes from attempt() to opened() to received(), and whatever
 * goes wrong leads to end(), which arms the timer for the next attempt(). Stopping relies on an
 * order: the stop flag first, then the posted finish(), then the callback gate.
 */
#include "cloud/sync/realtime.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <openssl/rand.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "cloud/config.h"
#include "cloud/http/form_encoding.h"
#include "cloud/http/http_handle.h"
#include "cloud/http/http_trust.h"
#include "system/diagnostics.h"

namespace cloud::realtime {

namespace {

constexpr const char* THREAD_NAME = "orvane-realtime";
constexpr auto STOP_WAIT = std::chrono::seconds(3);
constexpr std::string_view SOCKET_PATH = "/realtime/v1/websocket";

// Text comes back bare, any other value as compact JSON. The replace handler substitutes invalid
// UTF-8 instead of throwing, so building a failure's text cannot fail on what the server sent.
std::string text_of(const Json& value) {
  return value.is_string() ? value.get<std::string>()
                           : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string replaced_once(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class Session;

}  // namespace

// What one started thread shares with its listener: the callbacks, the token hand-over, the
// stop flag and the gate that keeps a callback from starting once stop() has passed it.
struct RealtimeListener::Run {
  std::function<void()> on_change;
  std::function<void(bool)> on_state;
  std::string user_id;
  std::string topic;
  ListenerOptions options;
  // The same flag as the listener's, handed to each new run. Both sides change it by
  // compare-exchange, so whichever notices a change first is the one that reports it.
  std::shared_ptr<std::atomic<bool>> connected;

  // set_token() holds this while post() takes thread_mutex, so code that holds thread_mutex must
  // not take this one.
  std::mutex lock;  // token, pending, flush_posted
  std::string token;
  std::optional<std::string> pending;
  // True while a flush job is queued: several set_token() calls in a row then share one job.
  bool flush_posted = false;

  std::atomic<bool> stop{false};
  // Held by every callback; stop() takes it after setting the flag. Recursive: stop() may be
  // called from inside a callback on the thread.
  std::recursive_mutex gate;

  std::mutex thread_mutex;  // session, ended
  // Set only while the Session on the thread's stack can take jobs; null before and after.
  Session* session = nullptr;
  bool ended = false;

  // The thread's report of a change of `connected`; nothing once stop() was asked, which
  // reports the end itself.
  void report(bool value) {
    std::lock_guard g(gate);
    if (stop) return;
    // The exchange fails when the flag already has this value, so a repeat stays silent: an
    // attempt that never joined reports false over false, and on_state is not called.
    bool expected = !value;
    if (!connected->compare_exchange_strong(expected, value)) return;
    try {
      if (on_state) on_state(value);
    } catch (...) {
      // The owner's failure changes nothing here.
    }
  }

  // Raises what on_change raises.
  void changed() {
    std::lock_guard g(gate);
    // Checked under the gate: stop() raises the flag before it takes the gate, so a callback has
    // either finished by then or sees the flag here.
    if (stop || !on_change) return;
    on_change();
  }

  void waiting(std::size_t entry, const std::string& why) {
    std::lock_guard g(gate);
    if (stop || !options.on_wait) return;
    try {
      options.on_wait(entry, why);
    } catch (...) {
    }
  }

  // Runs `job` on the thread's loop; false when the thread has no loop (yet or any more).
  template <typename Job>
  bool post(Job job);
};

namespace {

using Run = RealtimeListener::Run;

// The thread's side: one connection at a time, its timers, the back-off between attempts.
// Lives on the thread's stack; every socket is its child, so whatever is left is freed with it.
class Session : public QObject {
 public:
  // The back-off reads run_, not the parameter, which is already moved from; this needs run_
  // declared before backoff_.
  Session(std::shared_ptr<Run> run, QEventLoop& loop)
      : run_(std::move(run)), loop_(loop), backoff_(run_->options.backoff) {
    open_timer_.setSingleShot(true);
    retry_.setSingleShot(true);
    open_timer_.setTimerType(Qt::PreciseTimer);
    retry_.setTimerType(Qt::PreciseTimer);
    heartbeat_.setTimerType(Qt::PreciseTimer);
    connect(&open_timer_, &QTimer::timeout, this, [this] { end("the connection did not open in time"); });
    connect(&retry_, &QTimer::timeout, this, [this] { attempt(); });
    connect(&heartbeat_, &QTimer::timeout, this, [this] { beat(); });
  }
  ~Session() override { drop_socket(); }

  // Entered from the thread's first queued job and then from the retry timer. It clears the state
  // of the last connection but leaves joined_once_, which spans connections.
  void attempt() {
    if (run_->stop) {
      finish();
      return;
    }
    joined_ = false;
    open_ = false;
    const std::string address = run_->options.url.empty() ? websocket_url() : run_->options.url;
    const std::optional<Opening> opening = opening_for(address);
    if (!opening) {
      // A refused address waits out the back-off like a failed connection. With no fixed address
      // in the options the next attempt builds it again, so changed settings are picked up.
      end("not an address the realtime channel may use");
      return;
    }
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_->setMaxAllowedIncomingMessageSize(MAX_MESSAGE_BYTES);
    socket_->setMaxAllowedIncomingFrameSize(MAX_MESSAGE_BYTES);
    if (opening->tls) socket_->setSslConfiguration(*opening->tls);
    connect(socket_, &QWebSocket::connected, this, [this] { opened(); });
    connect(socket_, &QWebSocket::disconnected, this, [this] { end("the connection closed"); });
    // A failure can raise both this signal and disconnected. The first to arrive calls end(),
    // which cuts the socket's signals, so one connection is not counted as two failures. The error
    // text is read before end() lets go of the socket.
    connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) { end(socket_ ? socket_->errorString().toStdString() : ""); });
    connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) { received(text.toUtf8()); });
    connect(socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) { received(bytes); });
    // Started before open(), so the limit covers the whole opening up to the connected signal.
    open_timer_.start(run_->options.open_timeout);
    socket_->open(opening->url);
  }

  // The owner's new token, sent once on an open connection; a later join carries it.
  void flush_token() {
    std::optional<std::string> token;
    {
      std::lock_guard l(run_->lock);
      // Cleared under the lock together with taking the token: a token set after this posts a new
      // job and is not lost.
      run_->flush_posted = false;
      // Without an open connection the token stays pending; opened() then drops it, because the
      // join reads the newest token itself.
      if (open_) token = std::exchange(run_->pending, std::nullopt);
    }
    if (token && !token->empty()) {
      Json message = Json::object();
      message["topic"] = run_->topic;
      message["event"] = "access_token";
      message["payload"] = Json{{"access_token", *token}};
      message["ref"] = next_ref();
      send(message);
    }
  }

  // stop(): the socket goes at once, opening or not, and the loop ends.
  void finish() {
    open_timer_.stop();
    heartbeat_.stop();
    retry_.stop();
    drop_socket();
    loop_.quit();
  }

 private:
  void opened() {
    open_timer_.stop();
    std::string token;
    {
      std::lock_guard l(run_->lock);
      token = run_->token;
      run_->pending.reset();  // the join carries the newest token
    }
    // The join uses ref "1" and next_ref() counts before it returns, so the first message after it
    // carries "2".
    ref_ = 1;
    open_ = true;
    send(join_message(token, run_->user_id, "1"));
    heartbeat_.start(run_->options.heartbeat);
  }

  // Heartbeats go to the protocol's own "phoenix" topic. Their replies come back on that topic, so
  // received() does not take them for an answer to the join.
  void beat() {
    Json message = Json::object();
    message["topic"] = "phoenix";
    message["event"] = "heartbeat";
    message["payload"] = Json::object();
    message["ref"] = next_ref();
    send(message);
  }

  std::string next_ref() { return std::to_string(++ref_); }

  void send(const Json& message) {
    if (socket_ == nullptr) return;
    socket_->sendTextMessage(
        QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  }

  void received(const QByteArray& bytes) {
    if (socket_ == nullptr) return;  // a message read before the connection was ended
    const std::optional<Json> message = answer_json::try_decode(std::string_view(bytes.constData(), bytes.size()));
    if (!message || !message->is_object()) {
      end("the realtime message is not a JSON object");
      return;
    }
    const auto member = [&](const char* name) -> const Json* {
      const auto it = message->find(name);
      return it == message->end() ? nullptr : &*it;
    };
    const Json* event_member = member("event");
    // A missing or non-text event becomes empty text, which matches no branch below, so the
    // message is ignored.
    const std::string event = event_member && event_member->is_string() ? event_member->get<std::string>() : "";
    const Json* topic_member = member("topic");
    const bool ours = topic_member && topic_member->is_string() && topic_member->get<std::string>() == run_->topic;
    const Json* payload_member = member("payload");
    static const Json none = Json::object();
    // A missing or falsy payload reads as an empty object. A truthy one of another shape, such as
    // a number, is kept, so that the checks below can refuse it.
    const Json& payload = payload_member && answer_json::truthy(*payload_member) ? *payload_member : none;
    const auto status = [&]() -> std::optional<std::string> {
      const auto it = payload.find("status");
      if (it == payload.end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    };

    if (event == "phx_reply" && ours) {
      if (!payload.is_object()) {
        end("the realtime message is not readable");
        return;
      }
      // A reply without a text status counts as a refusal too. The ref is not compared, so a
      // refused token update on this topic also ends the connection.
      if (status() != "ok") {
        end("Realtime refused the subscription: " + text_of(payload));
        return;
      }
      // Later "ok" replies on the topic, such as one to a token update, must not restart the
      // joined time or report again.
      if (joined_) return;
      joined_ = true;
      joined_at_ = std::chrono::steady_clock::now();
      run_->report(true);
      // A rejoin calls on_change at once, since pings sent while the connection was down were not
      // heard. The thread's first join does not. If on_state called stop() just before, the run's
      // flag keeps this silent.
      if (std::exchange(joined_once_, true)) changed();
      return;
    }
    if (event == "broadcast" && ours) {
      if (!is_own_echo(payload)) changed();
      return;
    }
    if (event == "phx_close" || event == "phx_error") {
      end(event);
      return;
    }
    if (event == "system") {
      if (!payload.is_object()) {
        end("the realtime message is not readable");
        return;
      }
      if (status() == "error") {
        const auto it = payload.find("message");
        end(it == payload.end() ? std::string("realtime error") : text_of(*it));
      }
    }
  }

  // The owner's on_change; its failure ends this connection like any other.
  void changed() {
    try {
      run_->changed();
    } catch (...) {
      end("the change callback failed");
    }
  }

  void drop_socket() {
    // The member is cleared and the signals are cut before abort(), which may emit disconnected
    // itself and would otherwise lead back into end().
    QWebSocket* socket = std::exchange(socket_, nullptr);
    open_ = false;
    if (socket == nullptr) return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();  // maybe inside one of its own signals
  }

  // The current connection is over (or never began): report it and wait out the back-off.
  void end(const std::string& why) {
    open_timer_.stop();
    heartbeat_.stop();
    drop_socket();
    // Measured before joined_ is cleared; a connection whose join was not accepted counts as zero.
    const auto joined_for = joined_ ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - joined_at_)
                                    : std::chrono::milliseconds(0);
    joined_ = false;
    run_->report(false);
    // Read after report(), whose callback may have called stop(); no retry is armed then.
    if (run_->stop) {
      finish();
      return;
    }
    // The entry is taken once per ended connection, because after() also counts the failure.
    const std::size_t entry = backoff_.after(joined_for);
    run_->waiting(entry, why);
    retry_.start(backoff_.wait(entry));
  }

  std::shared_ptr<Run> run_;
  QEventLoop& loop_;
  QWebSocket* socket_ = nullptr;
  QTimer open_timer_;
  QTimer heartbeat_;
  QTimer retry_;
  int ref_ = 1;
  bool open_ = false;         // the join was sent on the current socket
  bool joined_ = false;       // the current connection's join was accepted
  bool joined_once_ = false;  // some connection of this thread was accepted
  std::chrono::steady_clock::time_point joined_at_;
  Backoff backoff_;
};

void thread_main(const std::shared_ptr<Run>& run) {
  QThread::currentThread()->setObjectName(THREAD_NAME);
  {
    QEventLoop loop;
    Session session(run, loop);
    bool stopped = false;
    {
      // The flag is read under the mutex post() uses. If stop() came too early to find a session,
      // its post() did nothing, but the flag was already up and is seen here; if it came later,
      // its finish() is queued on the session.
      std::lock_guard l(run->thread_mutex);
      run->session = &session;
      stopped = run->stop;
    }
    if (!stopped) {
      // Queued, not called directly: attempt() may end in quit(), which has no effect on a loop
      // that is not yet running.
      QMetaObject::invokeMethod(
          &session, [&session] { session.attempt(); }, Qt::QueuedConnection);
      loop.exec();
    }
    // Locals go in reverse order: the pointer is cleared and the mutex released before the session
    // and then the loop are destroyed, so no job can be posted to a dying session.
    std::lock_guard l(run->thread_mutex);
    run->session = nullptr;
  }
  std::lock_guard l(run->thread_mutex);
  // Set after the inner block, so running() turns false only once the session, its socket and the
  // loop are gone.
  run->ended = true;
}

}  // namespace

// Defined down here because it needs the complete Session. The mutex stays held while the job is
// queued, so the thread cannot retire the session in between. True means queued, not done.
template <typename Job>
bool RealtimeListener::Run::post(Job job) {
  std::lock_guard l(thread_mutex);
  if (session == nullptr) return false;
  Session* target = session;
  // The event dies with the session when the loop is gone before it runs.
  QMetaObject::invokeMethod(
      target, [target, job] { job(*target); }, Qt::QueuedConnection);
  return true;
}

// ---- Pure parts ------------------------------------------------------------------------------

const std::string& DEVICE() {
  static const std::string kept = [] {
    unsigned char bytes[8];
    // If OpenSSL has no random bytes to give, the system's random device fills them instead, so a
    // tag always has its full length.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
      std::random_device device;
      for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
      // High half first: the byte 0x3f becomes "3f".
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  }();
  return kept;
}

// The settled time is computed from the member, as the parameter may be moved from by then; table_
// must stay declared before settled_. It is the longest wait, wherever it stands in the table.
Backoff::Backoff(std::vector<std::chrono::milliseconds> table)
    : table_(table.empty() ? BACKOFF() : std::move(table)), settled_(*std::max_element(table_.begin(), table_.end())) {}

std::size_t Backoff::after(std::chrono::milliseconds joined) {
  // The test against zero matters for a table of zero waits, where a join that was never accepted
  // would otherwise count as settled.
  if (joined > std::chrono::milliseconds(0) && joined >= settled_) failures_ = 0;
  // With the default table, failures in a row give entries 0, 1, 2, 3, 4, 4: waits of 1, 2, 5, 10,
  // 30 and 30 s. A connection that was joined for 31 s before it ended gives entry 0 again, a wait
  // of 1 s.
  return std::min(failures_++, table_.size() - 1);
}

std::string topic_for(std::string_view user_id) { return "realtime:orvane:" + std::string(user_id); }

std::string websocket_url(std::string_view base, std::string_view key) {
  std::string address = replaced_once(replaced_once(std::string(base), "https://", "wss://"), "http://", "ws://");
  return address + std::string(SOCKET_PATH) + "?apikey=" + form_encoding::quote(key) + "&vsn=1.0.0";
}

std::string websocket_url() {
  const config::Settings& s = config::settings();
  return websocket_url(s.supabase_url, s.supabase_anon_key);
}

std::optional<Opening> opening_for(const std::string& address) {
  if (address.find('\0') != std::string::npos) return std::nullopt;
  // Strict mode makes a malformed address invalid, where Qt's default would try to repair it.
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const std::string scheme = url.scheme().toLower().toStdString();
  if (scheme == "wss") return Opening{url, http::_context()};
  if (scheme != "ws") return std::nullopt;
  std::string host = url.host().toLower().toStdString();
  // QUrl gives an IPv6 host without brackets; they are put back for the loopback test, so "::1" is
  // tested as "[::1]".
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  if (!http::is_loopback(host)) return std::nullopt;
  return Opening{url, std::nullopt};
}

Json join_message(const std::string& access_token, const std::string& user_id, const std::string& ref) {
  Json broadcast = Json::object();
  broadcast["ack"] = false;
  broadcast["self"] = false;
  Json presence = Json::object();
  presence["key"] = "";
  presence["enabled"] = false;
  Json config = Json::object();
  config["broadcast"] = std::move(broadcast);
  config["presence"] = std::move(presence);
  config["postgres_changes"] = Json::array();
  config["private"] = true;
  Json payload = Json::object();
  payload["config"] = std::move(config);
  payload["access_token"] = access_token;
  Json message = Json::object();
  message["topic"] = topic_for(user_id);
  message["event"] = "phx_join";
  message["ref"] = ref;
  message["join_ref"] = ref;
  message["payload"] = std::move(payload);
  return message;
}

bool is_own_echo(const Json& payload) {
  if (!payload.is_object()) return false;
  // A broadcast wraps the sender's own payload in an outer one, so the device tag is looked for
  // one level down.
  const auto inner = payload.find("payload");
  if (inner == payload.end() || !inner->is_object()) return false;
  const auto device = inner->find("device");
  return device != inner->end() && device->is_string() && device->get_ref<const std::string&>() == DEVICE();
}

// ---- The listener ----------------------------------------------------------------------------

RealtimeListener::RealtimeListener(std::function<void()> on_change, std::function<void(bool)> on_state,
                                   std::string user_id, ListenerOptions options)
    : on_change_(std::move(on_change)),
      on_state_(std::move(on_state)),
      user_id_(std::move(user_id)),
      options_(std::move(options)),
      connected_(std::make_shared<std::atomic<bool>>(false)) {
  if (options_.backoff.empty()) options_.backoff = BACKOFF();
}

RealtimeListener::~RealtimeListener() {
  // Dropped without stop(): the thread calls nobody any more, and ends before the listener.
  if (std::shared_ptr<Run> run = std::exchange(run_, nullptr)) {
    run->stop = true;
    run->post([](Session& s) { s.finish(); });
    // Waits for a callback under way; later ones find the flag set.
    std::lock_guard g(run->gate);
  }
  threads_.stop_and_join(STOP_WAIT);
}

bool RealtimeListener::running() const {
  // A thread that was started but has not reached its loop yet counts as running, since only its
  // end sets the flag.
  if (!run_) return false;
  std::lock_guard l(run_->thread_mutex);
  return !run_->ended;
}

void RealtimeListener::start(const std::string& access_token) {
  if (running()) {
    set_token(access_token);
    return;
  }
  // Each start gets a fresh Run: a thread still ending after stop(false) keeps its own raised flag
  // and cannot speak for the new one.
  auto run = std::make_shared<Run>();
  run->on_change = on_change_;
  run->on_state = on_state_;
  run->user_id = user_id_;
  run->topic = topic_for(user_id_);
  run->options = options_;
  run->connected = connected_;
  run->token = access_token;
  try {
    threads_.start(THREAD_NAME, [run] { thread_main(run); });
    // Kept only after the thread has started, so a failed start leaves no new run behind. The
    // thread's lambda holds its own reference.
    run_ = std::move(run);
  } catch (const std::system_error&) {
    // No thread today: the owner's poll goes on, and its next start tries again.
  }
}

void RealtimeListener::set_token(const std::string& access_token) {
  if (!run_) return;  // start() hands the token to a new thread
  Run& run = *run_;
  std::lock_guard l(run.lock);
  run.token = access_token;
  run.pending = access_token;
  // Before the thread has a session post() returns false and the flag stays down; the token is not
  // lost, as opened() reads it from the run.
  if (!run.flush_posted) run.flush_posted = run.post([](Session& s) { s.flush_token(); });
}

void RealtimeListener::stop(bool wait) {
  // run_ is emptied first, so a second stop(), even from inside a callback, finds no run to end.
  if (std::shared_ptr<Run> run = std::exchange(run_, nullptr)) {
    run->stop = true;
    run->post([](Session& s) { s.finish(); });
    // A callback under way on the thread finishes first; none starts after this.
    { std::lock_guard g(run->gate); }
    // The gate is released before this wait, because the thread may still need it to get through
    // its last report.
    if (wait) threads_.wait(STOP_WAIT);
  }
  bool expected = true;
  // Also reached without a run. on_state(false) follows only if the flag was still true, so an end
  // the thread has already reported is not told twice.
  if (connected_->compare_exchange_strong(expected, false)) {
    try {
      if (on_state_) on_state_(false);
    } catch (...) {
    }
  }
}

}  // namespace cloud::realtime
