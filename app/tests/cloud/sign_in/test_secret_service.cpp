// The saved session in a real Secret Service (gnome-keyring on a bus of the suite's own), and
// without any session bus, where every keyring call fails at once and the file takes over.
#include <gtest/gtest.h>
#include <tests_require.h>

#include <sys/stat.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "cloud/sign_in/session_store.h"
#include "platform/secret_service.h"
#include "tests/support/app_test_support.h"
#include "tests/support/private_keyring.h"

namespace {

namespace fs = std::filesystem;
using cloud::auth::FileBackend;
using cloud::auth::KeychainBackend;
using cloud::auth::SessionStore;

// The é in the address makes a record that is not plain ASCII before it is encoded, so a round
// trip through the real service shows the text comes back unharmed.
cloud::auth::Session session(const std::string& refresh) {
  cloud::auth::Session s;
  s.access_token = "access";
  s.refresh_token = refresh;
  s.user_id = "4a1f0c2e-0000-4000-8000-000000000001";
  s.email = "\u00e9@example.com";
  return s;
}

class SecretService : public ::testing::Test {
 protected:
  // One keyring serves all tests of the suite, so an item left by one test would still be there
  // for the next; SetUp clears it for that reason.
  static void SetUpTestSuite() { keyring_ = new app_testing::PrivateKeyring(); }
  static void TearDownTestSuite() {
    delete keyring_;
    keyring_ = nullptr;
  }
  void SetUp() override {
    TESTS_REQUIRE(keyring_->ready(), keyring_->missing().toStdString());
    // The bus address has to be in the environment before the first KeychainBackend call. With the
    // two lines swapped, clear() would run against whatever session bus the developer's own
    // environment names.
    bus_.emplace("DBUS_SESSION_BUS_ADDRESS", keyring_->address().toStdString());
    KeychainBackend().clear();
  }

  // The labels of the items the service finds by our two attributes.
  static QStringList labels() {
    // A named connection of its own keeps these checks apart from any connection the code under
    // test holds. The inner block ends the QDBusConnection object before disconnectFromBus drops
    // the name.
    const QString name = "secret-items";
    QStringList out;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(keyring_->address(), name);
      // Qt can put a string map into a message only after its type is registered, so this comes
      // before the search is built.
      qDBusRegisterMetaType<QMap<QString, QString>>();
      QDBusMessage search = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                           "org.freedesktop.Secret.Service", "SearchItems");
      search << QVariant::fromValue(QMap<QString, QString>{{"service", "Orvane"}, {"account", "supabase-session"}});
      const QDBusMessage found = bus.call(search);
      if (found.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << found.errorMessage().toStdString();
      } else {
        // SearchItems answers with two lists, the unlocked items and the locked ones. Both are
        // joined, so a duplicate would be counted whichever state it is in.
        QList<QDBusObjectPath> items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
        items += qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(1));
        for (const QDBusObjectPath& item : items) {
          QDBusMessage get = QDBusMessage::createMethodCall("org.freedesktop.secrets", item.path(),
                                                            "org.freedesktop.DBus.Properties", "Get");
          get << QString("org.freedesktop.Secret.Item") << QString("Label");
          const QDBusMessage label = bus.call(get);
          // value(0) yields an empty QVariant when the Get call failed and has no arguments, where
          // at(0) would be out of range. A failed read thus adds an empty label, which still
          // counts as an item and makes the comparison in the test fail.
          out << qdbus_cast<QDBusVariant>(label.arguments().value(0)).variant().toString();
        }
      }
    }
    QDBusConnection::disconnectFromBus(name);
    return out;
  }

 private:
  static inline app_testing::PrivateKeyring* keyring_ = nullptr;
  // Optional because the address is known only once the keyring is up; emplaced in SetUp and
  // destroyed with the fixture object after each test.
  std::optional<app_testing::ScopedEnv> bus_;
};

TEST_F(SecretService, OneItemSetReadReplacedAndCleared) {
  KeychainBackend keychain;
  EXPECT_FALSE(keychain.get());
  const std::string first = cloud::auth::session_record(session("first"));
  keychain.set(first);
  EXPECT_EQ(keychain.get(), first);
  // The second set must replace the item and not add another. Reading back "second" would not
  // prove that alone, so the label list is checked to hold exactly one entry.
  keychain.set(cloud::auth::session_record(session("second")));
  EXPECT_EQ(keychain.get(), cloud::auth::session_record(session("second")));
  EXPECT_EQ(labels(), QStringList{"Orvane sign-in"});
  keychain.clear();
  EXPECT_FALSE(keychain.get());
  EXPECT_TRUE(labels().isEmpty());
  // Clearing when there is no item is not an error; SetUp relies on the same rule for the first
  // test.
  EXPECT_NO_THROW(keychain.clear());
}

TEST_F(SecretService, TheStoreKeepsTheSessionInTheKeyringAndNoneOnDisk) {
  app_testing::TempDir dir;
  auto file = std::make_shared<FileBackend>(dir.file("session.json"));
  // Starts with an old record in the file, so that its absence after save shows the store deleted
  // it and did not merely skip writing it.
  file->set(cloud::auth::session_record(session("older")));
  SessionStore store(std::make_shared<KeychainBackend>(), file);
  store.save(session("newer"));
  EXPECT_FALSE(fs::exists(file->path()));
  // A new backend object reads the record, so the value comes from the service and not from
  // anything the store's own backend might remember.
  EXPECT_EQ(KeychainBackend().get(), cloud::auth::session_record(session("newer")));
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->at("refresh_token"), "newer");
  EXPECT_EQ(loaded->at("email"), "\u00e9@example.com");
  store.clear();
  EXPECT_FALSE(KeychainBackend().get());
  EXPECT_FALSE(store.load());
}

TEST(SecretServiceAbsent, EveryCallFailsAtOnceAndTheFileTakesOver) {
  app_testing::TempDir dir;
  fs::create_directories(dir.file("run"));
  // With no address set, the D-Bus library may try a socket named "bus" in the runtime folder. An
  // empty folder there keeps the first case from finding the real session bus.
  const app_testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.file("run").string());
  const app_testing::ScopedEnv data("XDG_DATA_HOME", dir.file("data").string());
  // Three ways to have no bus: the variable unset, set to nothing, and set to a socket path that
  // does not exist.
  for (const std::optional<std::string>& address :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("unix:path=" + dir.file("no-bus").string())}) {
    SCOPED_TRACE(address ? "DBUS_SESSION_BUS_ADDRESS=" + *address : "no DBUS_SESSION_BUS_ADDRESS");
    const app_testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
    KeychainBackend keychain;
    const std::function<void()> calls[] = {[&] { keychain.get(); }, [&] { keychain.set("x"); },
                                           [&] { keychain.clear(); }};
    for (const auto& call : calls) {
      const auto start = std::chrono::steady_clock::now();
      // The exception type matters as much as the failure: get must raise and not answer "no
      // session", since those are different states for a caller.
      EXPECT_THROW(call(), platform::secret_service::Unavailable);
      // The limit covers each call by itself, so a wait for a bus timeout in any of the three
      // would show.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    }

    // The store built with the defaults: the keyring first, else the data folder's file.
    SessionStore store;
    ASSERT_NE(store.fallback(), nullptr);
    // XDG_DATA_HOME was pointed at the temporary folder above, so the default store writes here
    // and leaves the person's own session file alone.
    const fs::path file = dir.file("data") / "Orvane" / "session.json";
    store.save(session("kept"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the file, because it holds a refresh token in plain text.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(app_testing::read_file(file), cloud::auth::session_record(session("kept")));
    const auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->at("refresh_token"), "kept");
    // The keyring fails here too, yet clear must neither raise nor leave the file behind.
    store.clear();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(store.load());
  }
}

}  // namespace
