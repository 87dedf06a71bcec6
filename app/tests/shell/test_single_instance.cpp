// One running copy per data folder, with a second process of the probe program as the other
// copy, and the hand-over through the owner-only socket.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTest>

#include "shell/single_instance.h"
#include "tests/shell/shell_test_support.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::run_probe;
using shell_testing::start_probe;

class SingleInstanceTest : public ::testing::Test {
 protected:
  shell_testing::ShellFolders folders;

  // A copy that took the lock before making its Qt application object and now listens.
  void start_holder(QProcess& holder) {
    start_probe(holder, {"hold"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    std::string out;
    // Output may arrive in pieces, so it is gathered until the second word is there. Only then is
    // the holder known to have both the lock and the socket.
    while (out.find("listening") == std::string::npos) {
      ASSERT_TRUE(holder.waitForReadyRead(10000)) << out;
      out += holder.readAllStandardOutput().toStdString();
    }
    ASSERT_EQ(out, "held\nlistening\n");
  }
};

TEST_F(SingleInstanceTest, ALiveHolderKeepsTheLockEvenIfItTookItBeforeItsQtApplication) {
  QProcess holder;
  start_holder(holder);
  QElapsedTimer waited;
  waited.start();
  EXPECT_EQ(single_instance::acquire(), nullptr);
  EXPECT_GE(waited.elapsed(), 150);  // it kept trying instead of giving up at once
  // A further process is refused too, so the failed attempt above hasn't loosened the holder's
  // lock.
  EXPECT_EQ(run_probe({"acquire"}).out, "none\n");
  // The holder runs until its input is closed; once it has ended, the lock is free to take.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_NE(single_instance::acquire(), nullptr);
}

TEST_F(SingleInstanceTest, TheLockOfAKilledCopyIsTakenOver) {
  QProcess holder;
  start_holder(holder);
  // A killed process can't clean up after itself, so its lock file stays. The check for the file
  // below makes sure that taking over a leftover lock is what gets tested.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(10000));
  ASSERT_TRUE(fs::exists(folders.support() / "orvane.lock"));
  auto lock = single_instance::acquire();
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(lock->isLocked());
  EXPECT_EQ(run_probe({"acquire"}).out, "none\n");
  // Destroying the object gives up the lock and removes its file.
  lock.reset();
  EXPECT_FALSE(fs::exists(folders.support() / "orvane.lock"));
}

TEST_F(SingleInstanceTest, AllowingSeveralCopiesTakesNoLockAndMakesNoFile) {
  app_testing::ScopedEnv multiple("ORVANE_ALLOW_MULTIPLE", "1");
  auto first = single_instance::acquire();
  auto second = single_instance::acquire();
  // A null pointer means that another copy holds the lock, so with several copies allowed the
  // caller still gets an object, just one that was never locked.
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(first->isLocked());
  EXPECT_EQ(run_probe({"acquire"}).out, "held\n");
  EXPECT_EQ(shell_testing::names_in(folders.support()), std::set<std::string>{});
}

TEST_F(SingleInstanceTest, ASecondLaunchAsksTheRunningCopyToShowOnce) {
  int shown = 0;
  auto server = single_instance::listen([&] { ++shown; });
  ASSERT_TRUE(server->isListening());
  QProcess asker;
  start_probe(asker, {"ask"});
  // Waits with the event loop running, because the server lives in this process and has to answer
  // the asker meanwhile; a blocking wait would hold it up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return asker.state() == QProcess::NotRunning; }, 10000));
  EXPECT_EQ(asker.readAllStandardOutput().toStdString(), "true\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
  // Another 50 ms of events give a wrong second call time to arrive.
  QTest::qWait(50);
  EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, AnythingButShowIsClosedWithoutShowing) {
  int shown = 0;
  auto server = single_instance::listen([&] { ++shown; });
  struct Case {
    QByteArray data;
    int shows;
  };
  // What counts is whether the data contains the word: "please show" and "showme" do, while
  // "hello" and the cut-off "sho" don't. The final line break isn't required.
  for (const Case& c : {Case{"hello\n", 0}, Case{"sho", 0}, Case{"please show\n", 1}, Case{"showme", 1}}) {
    SCOPED_TRACE(c.data.toStdString());
    shown = 0;
    QLocalSocket client;
    client.connectToServer(single_instance::server_path());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(c.data);
    client.flush();
    // The server closes the connection whatever was sent, so the disconnect marks the moment from
    // which shown can be compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(shown, c.shows);
  }
}

TEST_F(SingleInstanceTest, TheSocketIsOwnerOnlyInTheRuntimeFolder) {
  auto server = single_instance::listen([] {});
  const fs::path socket = single_instance::server_path().toStdString();
  EXPECT_EQ(socket.parent_path(), folders.runtime());
  struct stat st {};
  ASSERT_EQ(::stat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask 077 covers the bits for group and others, none of which may be set.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SingleInstanceTest, AskingWithNobodyListeningFails) {
  EXPECT_FALSE(single_instance::ask_running_copy_to_show());
  // A socket file left by a crashed copy is cleared by the next listener.
  std::ofstream(single_instance::server_path().toStdString()) << "";
  auto server = single_instance::listen([] {});
  EXPECT_TRUE(server->isListening());
}

TEST_F(SingleInstanceTest, TheNameHashesTheDataFolderText) {
  const QString name = single_instance::server_name();
  // The 7 characters of "orvane-" and 12 hex digits of the digest make 19.
  EXPECT_EQ(name.size(), 19);
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(folders.support().string()), QCryptographicHash::Sha1).toHex();
  EXPECT_EQ(name, "orvane-" + QString::fromLatin1(digest.left(12)));
  app_testing::TempDir other;
  // The name follows the data folder, so copies working on different folders don't meet on one
  // socket.
  app_testing::ScopedEnv data("XDG_DATA_HOME", other.path().string());
  EXPECT_NE(single_instance::server_name(), name);
}

}  // namespace
