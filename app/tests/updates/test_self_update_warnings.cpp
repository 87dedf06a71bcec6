// The in-place update's refusals as the log sees them: one warning each, in the probe's own
// process (the log is set up once per process), and no name from the download in it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <self_update/make_zip.h>
#include <self_update/sign_bundle.h>
#include <self_update/stand_ins.h>
#include <sstream>
#include <test_locations.h>

#include "system/identity.h"
#include "tests/shell/shell_test_support.h"
#include "updates/self_update.h"

namespace self_update {
namespace {

namespace fs = std::filesystem;
using namespace self_update_testing;

// Runs one probe process with these arguments and hands back its standard output. A refusal is
// also expected to exit with 0, so a test tells it from a pass by the text alone; a nonzero code
// fails the test but still returns the output.
std::string probe(const QStringList& args) {
  const auto run = shell_testing::run_probe(args, QStringLiteral(ORVANE_UPDATE_PROBE));
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  return run.out;
}

TEST(SelfUpdateWarnings, EachRefusalLogsOneWarningWithoutNames) {
  shell_testing::ShellFolders folders;
  QTemporaryDir tmp;
  const fs::path root(tmp.path().toStdString());
  const StandIns stand_ins(root);
  const fs::path app = root / "Orvane.app";
  fs::create_directories(app / "Contents/MacOS");
  std::ofstream(app / "Contents/MacOS/Orvane") << "binary";
  std::ofstream(app / "Contents/Info.plist")
      << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
      << identity::BUNDLE_ID << "</string><key>CFBundleShortVersionString</key><string>1.8.0</string></dict></plist>";
  const QString app_arg = QString::fromStdString(app.string());

  sign_bundle(app, std::string(identity::BUNDLE_ID), std::string("OTHERTEAM1"));
  EXPECT_EQ(probe({"verify", app_arg, "1.8.0"}), "The update isn't signed by Orvane, so it wasn't installed.\n");
  // Signing again with the expected team turns the same bundle from refused to passed, so the
  // earlier refusal came from the team and not from the bundle's files.
  sign_bundle(app, std::string(identity::BUNDLE_ID), team_id());
  EXPECT_EQ(probe({"verify", app_arg, "1.8.0"}), "passed\n");
  // The bundle says 1.8.0, and a leading v is enough to make the announced version differ.
  EXPECT_EQ(probe({"verify", app_arg, "v1.8.0"}),
            "The update isn't the version that was announced, so it wasn't installed.\n");

  const fs::path archive = root / "evil.zip";
  make_zip(archive, {file_entry("Orvane.app/../secretname")});
  EXPECT_EQ(probe({"archive", QString::fromStdString(archive.string())}), "The update couldn't be unpacked.\n");
  fs::create_symlink("/etc", app / "Contents/othersecret");
  EXPECT_EQ(probe({"tree", QString::fromStdString(root.string())}), "The update couldn't be unpacked.\n");

  const std::string log = shell_testing::read_text(folders.support() / "logs" / "orvane.log");
  std::vector<std::string> lines;
  std::istringstream in(log);
  // The search from index 11 passes over a space at index 10, so the text kept starts after the
  // next one: two leading fields, such as a date and a time, are cut off. With no space from there
  // on, npos + 1 wraps to 0 and the whole line is kept.
  for (std::string line; std::getline(in, line);)
    if (line.find("velora.self_update") != std::string::npos) lines.push_back(line.substr(line.find(' ', 11) + 1));
  // Comparing the whole list also proves that the passing run logged no line here, and that the
  // archive and the tree each added one.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "WARNING velora.self_update: update rejected: signature check failed",
                       "WARNING velora.self_update: update rejected: bundle id or version doesn't match the feed",
                       "WARNING velora.self_update: update rejected: unsafe archive",
                       "WARNING velora.self_update: update rejected: unsafe archive",
                   }));
  EXPECT_EQ(log.find("secretname"), std::string::npos);
  EXPECT_EQ(log.find("othersecret"), std::string::npos);
}

}  // namespace
}  // namespace self_update
