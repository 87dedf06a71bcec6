// The realtime listener: its pure parts, and one listener at a time against the test backend's
// realtime service with short heartbeats and back-off (the join and its refs, the token
// hand-over, every kind of message, the back-off table, stop, TLS, and no token in any log).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <backend/auth_service.h>
#include <backend/backend_test.h>
#include <backend/websocket_frames.h>

#include <QSslSocket>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cloud/sync/realtime.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using namespace std::chrono_literals;
using cloud::realtime::Json;
using cloud::realtime::ListenerOptions;
using cloud::realtime::RealtimeListener;

// The listener is checked in three ways: its pure functions alone, one listener at a time against
// the test backend's realtime service, and joins with tokens that the auth service issued. It
// works on a thread of its own and calls back from there, so the tests collect the calls in a
// Recorder and wait for a number of events or waits before they compare the content. A change call
// is recorded as "change", a state call as "live" or "gone", and a back-off as its table entry
// with the reason. Knobs on the service decide how it answers, and the frames it received show
// what the listener sent.
constexpr auto LONG = 10s;  // a limit no passing test comes near
const std::string ADA = "0b6f3a52-7c1e-4d2a-9f0e-2a1c5e8b7d11";
const std::string TOKEN = "ada-access-token-0123456789";

// What the listener told its owner, in order, and on which threads.
class Recorder {
 public:
  // Runs on the listener's thread, or on the test's own when stop reports there. Event and thread
  // id go in under one lock, so entry i of threads() belongs to entry i of events().
  void add(std::string event) {
    {
      std::lock_guard l(mutex_);
      events_.push_back(std::move(event));
      threads_.push_back(std::this_thread::get_id());
    }
    changed_.notify_all();
  }
  // Waits are kept apart from events, so a test can compare its whole event list without regard to
  // how many back-offs there were. Entry and reason share an index.
  void waited(std::size_t entry, const std::string& why) {
    {
      std::lock_guard l(mutex_);
      waits_.push_back(entry);
      whys_.push_back(why);
    }
    changed_.notify_all();
  }
  // The readers return a copy made under the lock, because the listener's thread may add to the
  // list while the test compares it.
  std::vector<std::string> events() const {
    std::lock_guard l(mutex_);
    return events_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard l(mutex_);
    return threads_;
  }
  std::vector<std::size_t> waits() const {
    std::lock_guard l(mutex_);
    return waits_;
  }
  std::vector<std::string> whys() const {
    std::lock_guard l(mutex_);
    return whys_;
  }
  // Waits for at least count events, counting those already recorded, and returns false once limit
  // has passed. More may have come by then, so the caller compares the list itself.
  bool wait_events(std::size_t count, std::chrono::milliseconds limit = LONG) const {
    std::unique_lock l(mutex_);
    return changed_.wait_for(l, limit, [&] { return events_.size() >= count; });
  }
  bool wait_waits(std::size_t count, std::chrono::milliseconds limit = LONG) const {
    std::unique_lock l(mutex_);
    return changed_.wait_for(l, limit, [&] { return waits_.size() >= count; });
  }

 private:
  // mutable because the const readers lock it and the const waits block on the condition.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
  std::vector<std::size_t> waits_;
  std::vector<std::string> whys_;
};

class Realtime : public cloud_testing::AloneGatewayTest {
 protected:
  void SetUp() override {
    AloneGatewayTest::SetUp();
    // All three tokens belong to the same user, so a hand-over changes the token and leaves the
    // channel as it is.
    realtime().accept_token(TOKEN, ADA);
    realtime().accept_token("second-token", ADA);
    realtime().accept_token("third-token", ADA);
  }

  static test_backend::RealtimeService& realtime() { return gateway().realtime(); }

  // With these defaults a test sees no heartbeat, as 60 s is longer than it runs, and a table of
  // one entry makes each retry wait 20 ms as entry 0.
  ListenerOptions options(std::chrono::milliseconds heartbeat = 60s,
                          std::vector<std::chrono::milliseconds> backoff = {20ms}) {
    ListenerOptions o;
    o.url = cloud::realtime::websocket_url(gateway().url(), "key");
    o.heartbeat = heartbeat;
    o.backoff = std::move(backoff);
    // Waits go to the fixture's recorder. Tests with a Recorder of their own replace this callback
    // before they build the listener.
    o.on_wait = [this](std::size_t entry, const std::string& why) { recorder.waited(entry, why); };
    return o;
  }

  // Both callbacks hold the fixture's pointer. A listener made here is a local of the test body,
  // so it is destroyed before the fixture and its recorder.
  std::unique_ptr<RealtimeListener> listener(ListenerOptions o, const std::string& user = ADA) {
    return std::make_unique<RealtimeListener>([this] { recorder.add("change"); },
                                              [this](bool live) { recorder.add(live ? "live" : "gone"); }, user,
                                              std::move(o));
  }

  // The messages the server got, parsed.
  static std::vector<Json> sent() {
    std::vector<Json> out;
    // parse throws on text that is not JSON, so a malformed frame from the listener fails the test
    // here.
    for (const auto& f : realtime().frames()) out.push_back(Json::parse(f.text));
    return out;
  }

  Recorder recorder;
};

// ---- Pure parts ------------------------------------------------------------------------------

TEST(RealtimePure, TheDeviceTagIsSixteenHexDigitsDrawnOncePerRun) {
  const std::string& tag = cloud::realtime::DEVICE();
  ASSERT_EQ(tag.size(), 16u);
  EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos) << tag;
  // The same address shows that one string is handed out by reference, not an equal one built
  // again.
  EXPECT_EQ(&cloud::realtime::DEVICE(), &tag);
  EXPECT_EQ(cloud::realtime::DEVICE(), tag);
  EXPECT_EQ(cloud::realtime::DEVICE_HEADER, "x-orvane-device");
  // The user id enters the topic as it is, space and slash included, unlike the key in the
  // address, which is encoded.
  EXPECT_EQ(cloud::realtime::topic_for("u-1 / x"), "realtime:orvane:u-1 / x");
}

TEST(RealtimePure, TheAddressFollowsTheBaseAndEncodesTheKey) {
  using cloud::realtime::websocket_url;
  // The scheme follows the base, https to wss and http to ws. Letters, digits and the marks "_",
  // "-", "." and "~" stay as they are in the key.
  EXPECT_EQ(websocket_url("https://abc.example.co", "sb_publishable_A-b.c~9"),
            "wss://abc.example.co/realtime/v1/websocket?apikey=sb_publishable_A-b.c~9&vsn=1.0.0");
  EXPECT_EQ(websocket_url("http://127.0.0.1:5400", "k"),
            "ws://127.0.0.1:5400/realtime/v1/websocket?apikey=k&vsn=1.0.0");
  // A key cannot add a query member or end the address.
  EXPECT_EQ(websocket_url("https://h", "a&vsn=2#x y"),
            "wss://h/realtime/v1/websocket?apikey=a%26vsn%3D2%23x%20y&vsn=1.0.0");

  const auto tls = cloud::realtime::opening_for(websocket_url("https://abc.example.co", "k"));
  ASSERT_TRUE(tls.has_value());
  ASSERT_TRUE(tls->tls.has_value()) << "wss carries the application's TLS configuration";
  EXPECT_EQ(tls->tls->peerVerifyMode(), QSslSocket::VerifyPeer);
  EXPECT_EQ(tls->tls->caCertificates().size(), cloud::http::_context().caCertificates().size());
  EXPECT_EQ(tls->url.toString().toStdString(), "wss://abc.example.co/realtime/v1/websocket?apikey=k&vsn=1.0.0");
  for (const char* loopback : {"ws://127.0.0.1:9/x", "ws://localhost:9/x", "ws://[::1]:9/x"}) {
    const auto plain = cloud::realtime::opening_for(loopback);
    ASSERT_TRUE(plain.has_value()) << loopback;
    EXPECT_FALSE(plain->tls.has_value()) << loopback;
  }
  // The token would cross in the clear, or the address is none the channel speaks.
  for (const char* refused :
       {"ws://example.com/x", "ws://10.0.0.1/x", "http://127.0.0.1/x", "wss://", "not an address"}) {
    EXPECT_FALSE(cloud::realtime::opening_for(refused).has_value()) << refused;
  }
}

TEST(RealtimePure, TheJoinMessageIsExact) {
  // The dumped text is compared, so the order of the members is fixed as well as their values.
  EXPECT_EQ(cloud::realtime::join_message("tok", "u1").dump(),
            R"({"topic":"realtime:orvane:u1","event":"phx_join","ref":"1","join_ref":"1","payload":{"config":)"
            R"({"broadcast":{"ack":false,"self":false},"presence":{"key":"","enabled":false},"postgres_changes":[],)"
            R"("private":true},"access_token":"tok"}})");
  // The third argument sets both ref and join_ref; left out, both are "1".
  const Json other = cloud::realtime::join_message("t", "u", "7");
  EXPECT_EQ(other["ref"], "7");
  EXPECT_EQ(other["join_ref"], "7");
}

TEST(RealtimePure, OnlyAConnectionThatHeldAsLongAsTheLongestWaitStartsTheCountAgain) {
  cloud::realtime::Backoff backoff(cloud::realtime::BACKOFF());
  std::vector<std::size_t> entries;
  // Never joined, then joined but broken at once, then joined for almost the longest wait.
  for (const auto joined : {0s, 0s, 0s, 1s, 5s, 29s}) entries.push_back(backoff.after(joined));
  // The first failure gives entry 0 and each one after it moves up by one, to entry 4, the last.
  // The sixth stays there: 29 s is still short of the longest wait of 30 s, so the count does not
  // start again.
  EXPECT_EQ(entries, (std::vector<std::size_t>{0, 1, 2, 3, 4, 4}));
  // Exactly the longest wait is enough. The count restarts at entry 0, and the failure after it
  // goes on to entry 1.
  EXPECT_EQ(backoff.after(30s), 0u) << "held for 30 s: it worked";
  EXPECT_EQ(backoff.after(0s), 1u);
  EXPECT_EQ(backoff.wait(4), 30s);
  cloud::realtime::Backoff fallback({});
  EXPECT_EQ(fallback.wait(fallback.after(0s)), 1s) << "an empty table is the default";
}

TEST(RealtimePure, OnlyThisRunsDeviceIsItsOwnEcho) {
  const std::string me = cloud::realtime::DEVICE();
  // The device is read from the inner payload. A payload that is text, null or absent, or a device
  // that is a number, gives false and does not throw. Such a ping then counts as another device's,
  // which costs one change call, where the opposite answer would lose a change.
  const struct {
    Json payload;
    bool own;
  } cases[] = {
      {Json{{"type", "broadcast"}, {"payload", {{"device", me}}}}, true},
      {Json{{"payload", {{"device", "0000000000000000"}}}}, false},
      {Json{{"payload", Json::object()}}, false},
      {Json{{"type", "broadcast"}}, false},
      {Json{{"payload", me}}, false},
      {Json{{"payload", nullptr}}, false},
      {Json{{"payload", {{"device", 7}}}}, false},
      {Json::array({me}), false},
      {Json(me), false},
  };
  for (const auto& c : cases) EXPECT_EQ(cloud::realtime::is_own_echo(c.payload), c.own) << c.payload.dump();
}

// ---- Against the test backend ----------------------------------------------------------------

TEST_F(Realtime, TheJoinIsExactAndRefsCountPerConnection) {
  // 600 ms leave time to hand over the second token before the first heartbeat, so the token
  // message gets ref "2" and the heartbeat "3".
  auto l = listener(options(600ms));
  l->start(TOKEN);
  ASSERT_TRUE(recorder.wait_events(1));
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"live"}) << "the first join pulls nothing";
  EXPECT_TRUE(l->connected());
  l->set_token("second-token");
  ASSERT_TRUE(realtime().wait_for_frames(3, LONG));
  const auto frames = realtime().frames();
  EXPECT_EQ(frames[0].text, cloud::realtime::join_message(TOKEN, ADA).dump());
  EXPECT_EQ(frames[1].text, R"({"topic":"realtime:orvane:)" + ADA +
                                R"(","event":"access_token","payload":{"access_token":"second-token"},"ref":"2"})");
  EXPECT_EQ(frames[2].text, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"3"})");
  const auto upgrade = gateway().requests().at(0);
  EXPECT_EQ(upgrade.target, "/realtime/v1/websocket?apikey=key&vsn=1.0.0");

  // A new connection joins with the newest token and counts from "1" again.
  const std::size_t before = frames.size();
  realtime().drop_all();
  // The four events are live, gone, live and change. Pings sent while the connection was down did
  // not reach the listener, so the re-join reports a change of its own.
  ASSERT_TRUE(recorder.wait_events(4));
  ASSERT_TRUE(realtime().wait_for_frames(before + 2, LONG));
  auto again = sent();
  // With three frames before the drop, the new join is frame 3 and the heartbeat after it frame 4.
  // No token message stands between them, because the join already carries the second token.
  EXPECT_EQ(again[before], cloud::realtime::join_message("second-token", ADA));
  EXPECT_EQ(again[before + 1]["ref"], "2");
  EXPECT_EQ(again[before + 1]["event"], "heartbeat");
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"live", "gone", "live", "change"})) << "a re-join pulls once";
  EXPECT_EQ(recorder.waits(), std::vector<std::size_t>{0});
  l->stop();
}

TEST_F(Realtime, ATokenGivenBeforeTheOpenRidesInTheJoinAlone) {
  // The upgrade is answered 300 ms late, so both set_token calls come before the socket is open.
  // The join then takes the newest token and nothing is left to hand over.
  realtime().set_knobs({.upgrade_delay = 300ms});
  auto l = listener(options(400ms));
  l->start(TOKEN);
  l->set_token("second-token");
  l->set_token("third-token");
  ASSERT_TRUE(realtime().wait_for_frames(2, LONG));
  auto frames = sent();
  EXPECT_EQ(frames[0], cloud::realtime::join_message("third-token", ADA));
  EXPECT_EQ(frames[1]["event"], "heartbeat");
  EXPECT_EQ(frames[1]["ref"], "2") << "no token message went between";
  l->stop();
}

TEST_F(Realtime, TokensGivenBetweenTwoTurnsSendOneMessageWithTheLast) {
  // entered tells the test that the listener's thread is inside the callback, and go lets it
  // leave. Both tokens given in between find the thread held, so it sees just the last one on its
  // next turn.
  std::promise<void> go;
  std::promise<void> entered;
  // A shared future can be copied into the callback; a plain one can only be moved.
  std::shared_future<void> released = go.get_future().share();
  auto o = options(60s);
  RealtimeListener l([] {},
                     [&, released](bool live) {
                       if (!live) return;
                       // A promise can be set once, so the test counts on a single join. The check
                       // for one upgrade further down confirms it.
                       entered.set_value();
                       released.wait();  // holds the listener's thread while the owner hands over tokens
                     },
                     ADA, o);
  l.start(TOKEN);
  ASSERT_EQ(entered.get_future().wait_for(LONG), std::future_status::ready);
  l.set_token("second-token");
  l.set_token("third-token");
  go.set_value();
  ASSERT_TRUE(realtime().wait_for_frames(2, LONG));
  // Another start on the running listener: the same thread, one more token message.
  l.start(TOKEN);
  ASSERT_TRUE(realtime().wait_for_frames(3, LONG));
  // Leaves time for a fourth frame to turn up. Exactly three, the join and two token messages,
  // show that the first two hand-overs became one.
  std::this_thread::sleep_for(100ms);
  auto frames = sent();
  ASSERT_EQ(frames.size(), 3u) << realtime().printed_frames();
  EXPECT_EQ(frames[1]["payload"], Json({{"access_token", "third-token"}}));
  EXPECT_EQ(frames[1]["ref"], "2");
  EXPECT_EQ(frames[2]["payload"], Json({{"access_token", TOKEN}}));
  EXPECT_EQ(frames[2]["ref"], "3");
  EXPECT_EQ(realtime().upgrades(), 1u);
  EXPECT_TRUE(l.running());
  l.stop();
  EXPECT_FALSE(l.running());
}

TEST_F(Realtime, HeartbeatsGoWhileTheJoinIsUnanswered) {
  // The service leaves the join unanswered. The heartbeats still go out, with refs "2", "3" and
  // "4" after the join's "1".
  realtime().set_knobs({.answer_join = false});
  auto l = listener(options(100ms));
  l->start(TOKEN);
  ASSERT_TRUE(realtime().wait_for_frames(4, LONG));
  auto frames = sent();
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(frames[i]["event"], "heartbeat");
    EXPECT_EQ(frames[i]["ref"], std::to_string(i + 1));
  }
  // An open socket is not enough: connected() stays false and no live is reported until the join
  // is answered with ok.
  EXPECT_FALSE(l->connected());
  EXPECT_TRUE(recorder.events().empty());
  EXPECT_TRUE(recorder.waits().empty()) << "an unanswered join is no failure";
  l->stop();
}

TEST_F(Realtime, EveryKindOfMessageIsHandledByTheTable) {
  const std::string topic = cloud::realtime::topic_for(ADA);
  const std::string me = cloud::realtime::DEVICE();
  // Nothing means the message is read and the connection goes on, Change that it causes one change
  // call, and Ends that it closes the connection, after which the listener backs off and joins
  // again.
  enum class Then { Nothing, Change, Ends };
  // The payloads are nested: the outer one describes the broadcast, and the inner one carries the
  // device that the echo check reads.
  const auto ping = [&](const std::string& on, const Json& inner) {
    return Json{{"topic", on},
                {"event", "broadcast"},
                {"payload", {{"type", "broadcast"}, {"event", "changed"}, {"payload", inner}}},
                {"ref", nullptr}}
        .dump();
  };
  // A phx_error ends the connection even on another topic, while a broadcast counts on the
  // listener's own topic alone. why is compared for the Ends cases; the others leave it empty.
  const struct {
    const char* name;
    std::string message;
    bool binary;
    Then then;
    std::string why;
  } cases[] = {
      {"a second ok",
       R"({"topic":")" + topic + R"(","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":"1"})", false,
       Then::Nothing, ""},
      {"a heartbeat reply",
       R"({"topic":"phoenix","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":"2"})", false,
       Then::Nothing, ""},
      {"an error status",
       R"({"topic":")" + topic +
           R"(","event":"phx_reply","payload":{"status":"error","response":{"reason":"x"}},"ref":"1"})",
       false, Then::Ends, R"(Realtime refused the subscription: {"status":"error","response":{"reason":"x"}})"},
      {"a reply without payload", R"({"topic":")" + topic + R"(","event":"phx_reply","ref":"1"})", false, Then::Ends,
       "Realtime refused the subscription: {}"},
      {"a reply whose payload is text", R"({"topic":")" + topic + R"(","event":"phx_reply","payload":"ok"})", false,
       Then::Ends, "the realtime message is not readable"},
      {"phx_error elsewhere", R"({"topic":"other","event":"phx_error","payload":{}})", false, Then::Ends, "phx_error"},
      {"phx_close", R"({"topic":")" + topic + R"(","event":"phx_close","payload":{}})", false, Then::Ends, "phx_close"},
      {"a system error", R"({"topic":"x","event":"system","payload":{"status":"error","message":"bad token"}})", false,
       Then::Ends, "bad token"},
      {"a system error without text", R"({"event":"system","payload":{"status":"error"}})", false, Then::Ends,
       "realtime error"},
      {"a system ok", R"({"event":"system","payload":{"status":"ok","message":"subscribed"}})", false, Then::Nothing,
       ""},
      {"not JSON", "garbage{", false, Then::Ends, "the realtime message is not a JSON object"},
      {"not an object", R"([1,2])", false, Then::Ends, "the realtime message is not a JSON object"},
      {"our own ping", ping(topic, {{"device", me}}), false, Then::Nothing, ""},
      {"another device's ping", ping(topic, {{"device", "0123456789abcdef"}}), false, Then::Change, ""},
      {"a ping without device", ping(topic, Json::object()), false, Then::Change, ""},
      {"a ping as bytes", ping(topic, {{"device", "0123456789abcdef"}}), true, Then::Change, ""},
      {"a ping on another topic", ping("realtime:orvane:someone-else", {{"device", "x"}}), false, Then::Nothing, ""},
      {"another event", R"({"topic":")" + topic + R"(","event":"presence_state","payload":{}})", false, Then::Nothing,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset also forgets the accepted tokens, so the token is registered again. The upgrades
    // start from zero too, which the check for 2 in the Ends cases needs.
    gateway().reset();
    realtime().accept_token(TOKEN, ADA);
    // Declared before the listener, so the listener is destroyed first and its callbacks have a
    // living target until then.
    Recorder seen;
    auto o = options(60s);
    o.on_wait = [&](std::size_t entry, const std::string& why) { seen.waited(entry, why); };
    RealtimeListener l([&] { seen.add("change"); }, [&](bool live) { seen.add(live ? "live" : "gone"); }, ADA, o);
    l.start(TOKEN);
    ASSERT_TRUE(seen.wait_events(1));
    realtime().send_all(c.message, c.binary);
    // A ping from elsewhere after it: once it arrives, the message before it was read.
    realtime().broadcast(ADA, "fedcba9876543210");
    switch (c.then) {
      case Then::Nothing:
        ASSERT_TRUE(seen.wait_events(2));
        EXPECT_EQ(seen.events(), (std::vector<std::string>{"live", "change"}));
        break;
      case Then::Change:
        // Two changes: the one from the message itself and the one from the ping sent after it.
        ASSERT_TRUE(seen.wait_events(3));
        EXPECT_EQ(seen.events(), (std::vector<std::string>{"live", "change", "change"}));
        break;
      case Then::Ends:
        // The connection ends and the next attempt, after the back-off, joins and pulls.
        ASSERT_TRUE(seen.wait_events(4));
        // The change at the end belongs to the re-join. The first join reported none, so a single
        // change stands in the list.
        EXPECT_EQ(seen.events(), (std::vector<std::string>{"live", "gone", "live", "change"}));
        ASSERT_EQ(seen.whys().size(), 1u);
        EXPECT_EQ(seen.whys()[0], c.why);
        EXPECT_EQ(realtime().upgrades(), 2u);
        break;
    }
    l.stop();
  }
}

TEST_F(Realtime, EachRefusedAttemptWaitsTheNextEntryAndAJoinStartsAgain) {
  realtime().set_knobs({.refuse_join = true});
  auto l = listener(options(60s, {5ms, 10ms, 15ms}));
  l->start(TOKEN);
  // Five waits go past the end of the table of three, so the repeated last entry is seen as well.
  ASSERT_TRUE(recorder.wait_waits(5));
  realtime().set_knobs({});
  ASSERT_TRUE(recorder.wait_events(1));
  const std::size_t refused = recorder.waits().size();
  auto expected = std::vector<std::size_t>{0, 1, 2};
  // How many joins were refused before the knobs changed depends on timing, so the expected list
  // is stretched to the count seen. Five refusals give 0, 1, 2, 2, 2.
  expected.resize(refused, 2);
  EXPECT_EQ(recorder.waits(), expected) << "the last entry repeats";
  EXPECT_EQ(recorder.whys()[0],
            R"(Realtime refused the subscription: {"status":"error","response":{"reason":"unauthorized"}})");
  // Joined for longer than the longest wait: the connection worked, and its drop starts again.
  std::this_thread::sleep_for(60ms);
  // The connection has been joined for at least 60 ms against a longest wait of 15 ms. It counts
  // as one that held, so this drop waits entry 0 and not entry 2 again.
  realtime().drop_all();
  ASSERT_TRUE(recorder.wait_waits(refused + 1));
  EXPECT_EQ(recorder.waits().back(), 0u) << "a connection that held, then dropped, waits the first entry";
  EXPECT_FALSE(recorder.whys().back().empty());
  l->stop();
}

TEST_F(Realtime, AChannelThatBreaksRightAfterEveryJoinWaitsLongerEachTime) {
  // The default table a hundred times faster: the waits taken are the clock.
  const std::vector<std::chrono::milliseconds> table = {10ms, 20ms, 50ms, 100ms, 300ms};
  std::string huge_header = "\x82\x7f";  // a binary frame of 4 EiB, by its 64-bit length
  // The size is given because the text holds zero bytes; a string built from the literal alone
  // would stop at the first of them.
  huge_header += std::string("\x40\0\0\0\0\0\0\0", 8);
  const struct {
    const char* name;
    std::string after_join;
  } cases[] = {
      {"a malformed frame", test_backend::websocket::frame(test_backend::websocket::Text, "{\"topic\":")},
      {"binary garbage", test_backend::websocket::frame(test_backend::websocket::Binary, std::string("\xff\0\x81", 3))},
      {"an array", test_backend::websocket::frame(test_backend::websocket::Text, "[1,2]")},
      {"a frame header claiming 4 EiB", huge_header},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    realtime().accept_token(TOKEN, ADA);
    // The service sends these bytes after it has accepted the join, so each attempt goes live
    // first and breaks afterwards. A join by itself must therefore not reset the back-off.
    realtime().set_knobs({.after_join = c.after_join});
    Recorder seen;
    auto o = options(60s, table);
    o.on_wait = [&](std::size_t entry, const std::string& why) { seen.waited(entry, why); };
    RealtimeListener l([&] { seen.add("change"); }, [&](bool live) { seen.add(live ? "live" : "gone"); }, ADA, o);
    l.start(TOKEN);
    ASSERT_TRUE(seen.wait_waits(7));
    l.stop();
    // The listener may have begun another wait before stop took effect, so the list is cut to the
    // seven that are compared.
    std::vector<std::size_t> waits = seen.waits();
    waits.resize(7);
    EXPECT_EQ(waits, (std::vector<std::size_t>{0, 1, 2, 3, 4, 4, 4})) << "each join was accepted, and broke";
    // A minute of the real table: attempts at 0, 1, 3, 8, 18 and 48 s, where every join at once
    // after a drop used to come back a second later (60 a minute).
    int attempts = 1;
    // The waits are added up as a clock. Entries 0 to 4 bring attempts at 10, 30, 80, 180 and 480
    // ms; the next wait of 300 ms leads to 780 ms, past the 600 ms that stand for a minute. With
    // the attempt at 0 that makes 6.
    for (std::size_t i = 0, at = 0; i < waits.size(); ++i) {
      at += static_cast<std::size_t>(table[waits[i]].count());
      if (at <= 600) ++attempts;
    }
    EXPECT_EQ(attempts, 6);
    // Of those seven connections: one pull asked for per rejoin, none for the first join.
    int lives = 0;
    int changes = 0;
    int gone = 0;
    for (const std::string& event : seen.events()) {
      // An eighth connection may have started before stop, so counting ends after the seventh
      // gone. The check is at the head of the loop, which lets that gone be counted itself.
      if (gone == 7) break;
      lives += event == "live";
      changes += event == "change";
      gone += event == "gone";
    }
    EXPECT_EQ(lives, 7);
    EXPECT_EQ(changes, 6);
  }
}

TEST_F(Realtime, AnOnChangeThatRaisesEndsOnlyTheConnection) {
  // Atomic because the listener's thread counts and the test's thread reads.
  std::atomic<int> calls{0};
  RealtimeListener l(
      [&] {
        // The first call fails; the re-join's own call then goes through.
        if (++calls == 1) throw std::runtime_error("owner failed");
      },
      [&](bool live) {
        recorder.add(live ? "live" : "gone");
        // This callback throws on every call, yet live, gone and live still arrive in order: its
        // exceptions are swallowed, while one from the change callback ends the connection and
        // starts a back-off.
        throw std::runtime_error("ignored");
      },
      ADA, options());
  l.start(TOKEN);
  ASSERT_TRUE(recorder.wait_events(1));
  // A ping without a device is not taken for an echo, so it leads to the first change call, the
  // one that throws.
  realtime().broadcast(ADA, std::nullopt);
  ASSERT_TRUE(recorder.wait_events(3)) << "gone, then live again";
  ASSERT_TRUE(recorder.wait_waits(1));
  EXPECT_EQ(recorder.whys()[0], "the change callback failed");
  // The change callback records no event here, so there is nothing to wait on and the counter is
  // polled, for up to about 1 s. The second call comes after the second live.
  for (int i = 0; i < 100 && calls < 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"live", "gone", "live"}));
  EXPECT_TRUE(l.running());
  l.stop();
}

TEST_F(Realtime, StopEndsEveryStateAndReportsOnTheCallersThread) {
  // Never started: nothing.
  {
    auto idle = listener(options());
    // On a listener that was not started both forms of stop do nothing. No gone is reported,
    // because nothing was live.
    idle->stop();
    idle->stop(false);
    EXPECT_FALSE(idle->running());
    EXPECT_TRUE(recorder.events().empty());
  }
  // Live, without waiting: gone once, here, and not running at return.
  auto live = listener(options());
  live->start(TOKEN);
  ASSERT_TRUE(recorder.wait_events(1));
  // With false, stop does not wait for the thread. It reports gone itself, on the caller's thread
  // and before it returns, while the listener's thread may still be closing its socket.
  live->stop(false);
  EXPECT_FALSE(live->running());
  EXPECT_FALSE(live->connected());
  ASSERT_EQ(recorder.events(), (std::vector<std::string>{"live", "gone"}));
  EXPECT_EQ(recorder.threads()[1], std::this_thread::get_id());
  EXPECT_NE(recorder.threads()[0], std::this_thread::get_id());
  ASSERT_TRUE(realtime().wait_for_open(0, LONG)) << "the thread closes its socket on its own";
  // A ping after stop must reach no callback, so the list still holds two events 50 ms later.
  realtime().broadcast(ADA, std::nullopt);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(recorder.events().size(), 2u);
}

TEST_F(Realtime, StopFromInsideOnChangeReturns) {
  // Declared empty first, so that the callback can capture it by reference and stop the very
  // listener that runs it.
  std::unique_ptr<RealtimeListener> l;
  std::promise<bool> returned;
  l = std::make_unique<RealtimeListener>(
      [&] {
        // Waiting is asked for on the thread that would be waited for. stop has to notice this and
        // return; otherwise the thread would wait for itself and the promise would stay unset
        // until the limit.
        l->stop(true);
        returned.set_value(l->running());
      },
      [this](bool live) { recorder.add(live ? "live" : "gone"); }, ADA, options());
  l->start(TOKEN);
  ASSERT_TRUE(recorder.wait_events(1));
  realtime().broadcast(ADA, std::nullopt);
  auto result = returned.get_future();
  ASSERT_EQ(result.wait_for(LONG), std::future_status::ready);
  EXPECT_FALSE(result.get());
  ASSERT_TRUE(recorder.wait_events(2));
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"live", "gone"}));
}

TEST_F(Realtime, StopDoesNotWaitForAnOpeningThatNeverUpgrades) {
  // A port whose kernel completes the TCP handshake that no program ever answers.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so the kernel picks a free one. getsockname reads it back, and ntohs
  // turns it into host order for the address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 8), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  auto o = options();
  o.url = cloud::realtime::websocket_url("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "k");
  // The first attempt gives up after 150 ms. The second begins 20 ms later and has 150 ms of its
  // own, so a stop some 50 ms after the first wait falls in the middle of an opening.
  o.open_timeout = 150ms;
  auto l = listener(o);
  l->start(TOKEN);
  ASSERT_TRUE(recorder.wait_waits(1));
  EXPECT_EQ(recorder.whys()[0], "the connection did not open in time");
  std::this_thread::sleep_for(50ms);  // the next attempt is opening now
  const auto start = std::chrono::steady_clock::now();
  l->stop(true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(l->running());
  ::close(fd);
}

TEST_F(Realtime, AnOwnerGoneAfterStopIsNeverCalled) {
  struct Owner {
    std::atomic<int> calls{0};
  };
  for (bool wait : {false, true}) {
    // A raw pointer lets the test choose the moment the owner dies: after stop has returned and
    // before the listener is destroyed.
    auto* owner = new Owner;
    auto l = std::make_unique<RealtimeListener>([owner] { ++owner->calls; }, [owner](bool) { ++owner->calls; }, ADA,
                                                options(5ms, {1ms}));
    l->start(TOKEN);
    ASSERT_TRUE(realtime().wait_for_joined(1, LONG));
    // Pings and drops keep the thread busy while it is told to end.
    for (int i = 0; i < 20; ++i) realtime().broadcast(ADA, std::nullopt);
    // Both forms make the same promise: once stop has returned no callback runs, even with false,
    // when the thread may not have ended yet.
    l->stop(wait);
    delete owner;  // ASan reports any call after this
    l.reset();
    for (int i = 0; i < 20; ++i) realtime().broadcast(ADA, std::nullopt);
    realtime().drop_all();
    // No open connection at the server means the thread has closed its socket, so the next round
    // starts without one from this round.
    ASSERT_TRUE(realtime().wait_for_open(0, LONG));
  }
  // Dropped without stop: the thread ends on its own.
  auto* owner = new Owner;
  auto l = std::make_unique<RealtimeListener>([owner] { ++owner->calls; }, [owner](bool) { ++owner->calls; }, ADA,
                                              options());
  l->start(TOKEN);
  ASSERT_TRUE(realtime().wait_for_joined(1, LONG));
  // Destroying the listener has to cut off the callbacks just as stop does, because the owner is
  // deleted on the next line and a ping follows.
  l.reset();
  delete owner;
  realtime().broadcast(ADA, std::nullopt);
  ASSERT_TRUE(realtime().wait_for_open(0, LONG));
}

TEST_F(Realtime, WssTrustsTheApplicationsListOnly) {
  auto o = options();
  o.url = cloud::realtime::websocket_url(gateway().tls_url(), "key");
  // Makes sure that the join below really goes over TLS and does not pass on a plain connection.
  ASSERT_TRUE(o.url.starts_with("wss://127.0.0.1:"));
  auto l = listener(o);
  l->start(TOKEN);
  ASSERT_TRUE(recorder.wait_events(1));
  EXPECT_EQ(recorder.events(), std::vector<std::string>{"live"});
  realtime().broadcast(ADA, "0123456789abcdef");
  ASSERT_TRUE(recorder.wait_events(2));
  l->stop();

  // The address and the other connection options stay the same from here on; the certificate the
  // gateway shows is what differs.
  gateway().set_certificate(test_backend::Certificate::Untrusted);
  Recorder untrusted;
  o.on_wait = [&](std::size_t entry, const std::string& why) { untrusted.waited(entry, why); };
  RealtimeListener refused([] {}, [&](bool live) { untrusted.add(live ? "live" : "gone"); }, ADA, o);
  refused.start(TOKEN);
  ASSERT_TRUE(untrusted.wait_waits(2));
  EXPECT_TRUE(untrusted.events().empty());
  // The one upgrade is the first listener's. The refused one has made at least two attempts by
  // now, and neither got as far as the upgrade request, which goes out after the TLS handshake.
  EXPECT_EQ(realtime().upgrades(), 1u) << "no upgrade over a certificate nobody trusts";
  refused.stop();
}

// Everything the program would write to its log (Qt's messages feed it), during a run with
// token hand-overs, refusals and failures, never holds a token.
QStringList captured;
// Qt calls the handler on whichever thread logs, the listener's included, so the list is guarded.
std::mutex captured_mutex;

TEST_F(Realtime, NoTokenReachesAnyLog) {
  {
    std::lock_guard l(captured_mutex);
    captured.clear();
  }
  // Qt takes a plain function pointer here. A lambda converts to one only when it captures
  // nothing, so the list and its mutex stand at namespace scope.
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard l(captured_mutex);
        captured << text;
      });
  auto l = listener(options(30ms));
  l->start(TOKEN);
  ASSERT_TRUE(recorder.wait_events(1));
  l->set_token("second-token");
  realtime().send_all("garbage");
  // The garbage ends the first connection, so the four events are live, gone, live and change. The
  // second token has then gone out both in a message and in a join.
  ASSERT_TRUE(recorder.wait_events(4));
  realtime().set_knobs({.refuse_join = true});
  realtime().drop_all();
  // The garbage brought the first wait, the drop brings the second and a refused join the third,
  // so the text of a refusal is among the reasons searched below.
  ASSERT_TRUE(recorder.wait_waits(3));
  l->stop();
  // Put back after stop, so the messages logged during the run went to the list.
  qInstallMessageHandler(previous);
  std::lock_guard lock(captured_mutex);
  for (const QString& line : captured) {
    EXPECT_FALSE(line.contains(QString::fromStdString(TOKEN)) || line.contains("second-token")) << line.toStdString();
  }
  const std::string printed = realtime().printed_frames() + gateway().printed_log();
  EXPECT_EQ(printed.find(TOKEN), std::string::npos) << printed;
  EXPECT_EQ(printed.find("second-token"), std::string::npos) << printed;
  // The member has to be there with its value masked. Without this line the two checks before it
  // would also pass on an empty text.
  EXPECT_NE(printed.find(R"("access_token":"…")"), std::string::npos) << printed;
  for (const std::string& why : recorder.whys()) EXPECT_EQ(why.find(TOKEN), std::string::npos) << why;
}

// ---- With the auth service's own tokens --------------------------------------------------------

class RealtimeAccount : public test_backend::BackendTest {};

TEST_F(RealtimeAccount, OnlyTheTokensOwnAccountsChannelJoins) {
  const std::string ada = test_backend::add_user(gateway(), {.email = "ada@example.com"});
  const std::string bob = test_backend::add_user(gateway(), {.email = "bob@example.com"});
  const std::string token = test_backend::issue_session(gateway(), ada)["access_token"].get<std::string>();
  ListenerOptions o;
  o.url = cloud::realtime::websocket_url(gateway().url(), gateway().key());
  o.backoff = {20ms};
  // The second case gives a token that is valid but belongs to the other user, which shows that
  // the token's account is compared with the channel's. The third gives a text that is no token at
  // all.
  for (const auto& [user, given, joins] : {std::tuple{ada, token, true}, std::tuple{bob, token, false},
                                           std::tuple{ada, std::string("not-a-token"), false}}) {
    Recorder seen;
    // Set again in each round, because it refers to that round's Recorder, and before the listener
    // is built from o.
    o.on_wait = [&](std::size_t entry, const std::string& why) { seen.waited(entry, why); };
    RealtimeListener l([&] { seen.add("change"); }, [&](bool live) { seen.add(live ? "live" : "gone"); }, user, o);
    l.start(given);
    if (joins) {
      ASSERT_TRUE(seen.wait_events(1));
      gateway().broadcast(ada, "0123456789abcdef");
      ASSERT_TRUE(seen.wait_events(2));
      EXPECT_EQ(seen.events(), (std::vector<std::string>{"live", "change"}));
    } else {
      // A connection that did not join reports neither live nor gone, so a refusal shows up as a
      // wait and the event list stays empty.
      ASSERT_TRUE(seen.wait_waits(1));
      // Just the start is compared; the rest of the reason is the payload of the server's reply.
      EXPECT_TRUE(seen.whys()[0].starts_with("Realtime refused the subscription: ")) << seen.whys()[0];
      EXPECT_TRUE(seen.events().empty());
    }
    l.stop();
  }
}

}  // namespace
