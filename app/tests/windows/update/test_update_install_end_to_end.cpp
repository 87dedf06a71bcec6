// The in-place update from the launch check to the reopened bundle: a child program with the
// real window and update controller reads a critical feed from the test backend's gateway over
// TLS, downloads the signed zip, unpacks and checks it with the ditto and codesign stand-ins,
// starts the swap script and quits by itself; the script then swaps the bundle and `opens` it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <self_update/make_zip.h>
#include <self_update/sign_bundle.h>
#include <self_update/stand_ins.h>
#include <string>
#include <thread>
#include <vector>

#include "system/identity.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/support/app_test_support.h"
#include "updates/self_update.h"
#include "updates/self_update_swap.h"
#include "updates/update_feed.h"

#ifndef ORVANE_UPDATE_CHILD
#error "the build names the child program"
#endif

namespace {

namespace fs = std::filesystem;
using app_testing::read_file;
using app_testing::write_file;
using namespace self_update_testing;

std::string info_plist(const std::string& version) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
         std::string(identity::BUNDLE_ID) + "</string><key>CFBundleShortVersionString</key><string>" + version +
         "</string></dict></plist>";
}

// A bundle whose executable holds `tag`.
void make_bundle(const fs::path& app, const std::string& version, const std::string& tag) {
  fs::create_directories(app / "Contents" / "MacOS");
  write_file(app / "Contents" / "MacOS" / "Orvane", tag);
  fs::permissions(app / "Contents" / "MacOS" / "Orvane", fs::perms::owner_exec, fs::perm_options::add);
  write_file(app / "Contents" / "Info.plist", info_plist(version));
}

class UpdateInstallEndToEnd : public cloud_testing::AloneGatewayTest {
 protected:
  fs::path root() const { return tree_.path(); }
  fs::path bin() const { return root() / "bin"; }

  // The new version, signed by our team and zipped: its bytes.
  std::string signed_zip() {
    const fs::path built = root() / "built";
    make_bundle(built / "Orvane.app", "1.8.0", "new");
    sign_bundle(built / "Orvane.app", std::string(identity::BUNDLE_ID), self_update::team_id());
    zip_tree(built, root() / "Orvane.zip");
    return read_file(root() / "Orvane.zip");
  }

  app_testing::TempDir tree_;
  // ditto and codesign as the Mac has them, on PATH for this process and its child.
  const StandIns stand_ins_{tree_.path()};
};

TEST_F(UpdateInstallEndToEnd, TheLaunchCheckEndsInTheNewBundleAtTheOldPath) {
  const fs::path old_app = root() / "Applications" / "Orvane.app";
  make_bundle(old_app, std::string(identity::VERSION), "old");
  fs::create_directories(root() / "tmp");
  fs::create_directories(bin());
  write_file(bin() / "open",
             "#!/bin/bash\n"
             "d=${0%/*}\n"
             "printf '%s\\0' \"$@\" > \"$d/open.words\"\n"
             ": > \"$d/open.done\"\n");
  fs::permissions(bin() / "open", fs::perms::owner_all);
  write_file(root() / "authority.pem", test_backend::Gateway::authority_pem());

  const std::string zip = signed_zip();
  gateway().answer("/Orvane.zip", {.body = zip});
  gateway().answer("/latest.json", {.body = updates::build_latest_payload({
                                                   .version = "1.8.0",
                                                   .notes = "# Orvane 1.8.0",
                                                   .dmg_url = "https://example.com/Orvane.dmg",
                                                   .mac_zip_url = tls_at("/Orvane.zip"),
                                                   .mac_zip_sha256 = sha256_hex(zip),
                                                   .critical_below = "1.8.0",
                                               })
                                                   .dump()});

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", QString::fromStdString(bin().string()) + ":" + env.value("PATH"));
  env.insert("TMPDIR", QString::fromStdString((root() / "tmp").string()));
  env.insert("XDG_DATA_HOME", QString::fromStdString((root() / "data").string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ORVANE_E2E_FEED", QString::fromStdString(tls_at("/latest.json")));
  env.insert("ORVANE_E2E_BUNDLE", QString::fromStdString(old_app.string()));
  env.insert("ORVANE_E2E_AUTHORITY", QString::fromStdString((root() / "authority.pem").string()));
  env.insert("ORVANE_E2E_LIBRARY", QString::fromStdString((root() / "velora.db").string()));
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(QStringLiteral(ORVANE_UPDATE_CHILD), {});
  ASSERT_TRUE(child.waitForStarted(10000));
  ASSERT_TRUE(child.waitForFinished(60000)) << child.readAllStandardError().toStdString();
  const std::string out = child.readAllStandardOutput().toStdString();
  const std::string err = child.readAllStandardError().toStdString();
  ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << err;
  ASSERT_EQ(child.exitCode(), 0) << err;
  EXPECT_NE(out.find("locked"), std::string::npos) << out << err;

  // The script waited for the child's end; it swaps and opens within a few seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(bin() / "open.done") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(bin() / "open.done")) << err;
  EXPECT_EQ(read_file(bin() / "open.words"), old_app.string() + std::string(1, '\0'));
  EXPECT_EQ(read_file(old_app / "Contents" / "MacOS" / "Orvane"), "new");
  EXPECT_EQ(read_file(old_app / "Contents" / "Info.plist"), info_plist("1.8.0"));
  EXPECT_FALSE(fs::exists(self_update::backup_path(old_app)));
  EXPECT_FALSE(fs::exists(root() / "Applications" / "Orvane.previous.app"));
  // One read of the feed and one of the zip; the ditto and codesign stand-ins did their part.
  EXPECT_EQ(gateway().request_count(), 2u);
  bool unpacked = false, checked = false;
  for (const auto& call : stand_ins_.calls()) {
    unpacked |= !call.empty() && call[0] == "ditto";
    checked |= !call.empty() && call[0] == "codesign";
  }
  EXPECT_TRUE(unpacked);
  EXPECT_TRUE(checked);
}

}  // namespace
