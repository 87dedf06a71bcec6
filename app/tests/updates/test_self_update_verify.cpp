// The new bundle's checks after unpacking: what codesign is asked, a refusal of the signature,
// Info.plist in XML and binary form, an unreadable, invalid or ill-typed one, the exact version
// text, a runner that cannot start codesign, and the codesign stand-in on PATH refusing a
// bundle of another team, of none, or changed after it was signed.
#include <gtest/gtest.h>

#include <plist/plist.h>
#include <self_update/sign_bundle.h>
#include <self_update/stand_ins.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include "system/identity.h"
#include "updates/self_update.h"

namespace self_update {
namespace {

namespace fs = std::filesystem;

enum class Form { Xml, Binary };

// Writes Contents/Info.plist of `app` from `dict`, which it frees.
void write_plist(const fs::path& app, plist_t dict, Form form) {
  // libplist allocates this buffer, and it has to be released by the free function of the same
  // format.
  char* bytes = nullptr;
  uint32_t length = 0;
  if (form == Form::Xml) plist_to_xml(dict, &bytes, &length);
  else plist_to_bin(dict, &bytes, &length);
  // Contents/MacOS is made as well because signed_app puts its executable there.
  fs::create_directories(app / "Contents/MacOS");
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // caller runs verify.
  std::ofstream(app / "Contents/Info.plist", std::ios::binary).write(bytes, length);
  if (form == Form::Xml) plist_to_xml_free(bytes);
  else plist_to_bin_free(bytes);
  plist_free(dict);
}

// A null argument leaves its key out altogether. The dictionary takes over the string nodes, and
// the caller owns the dictionary until write_plist frees it.
plist_t info(const char* id, const char* version) {
  plist_t dict = plist_new_dict();
  if (id) plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string(id));
  if (version) plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string(version));
  return dict;
}

// A std::string of static lifetime, so the c_str() pointers kept in the case tables stay valid.
const std::string BUNDLE_ID(identity::BUNDLE_ID);

class SelfUpdateVerify : public ::testing::Test {
 protected:
  // Names the path without creating it, which lets a test start with no bundle at all.
  fs::path app() const { return fs::path(tmp_.path().toStdString()) / "Orvane.app"; }
  // A runner that records what it is asked and answers `status`.
  Runner answering(int status) {
    // No process is started. The lambda writes to the fixture through `this`, so the runner must
    // not outlive the test.
    return [this, status](const std::vector<std::string>& argv) {
      asked_.push_back(argv);
      return status;
    };
  }
  // An empty answer means that verify accepted the bundle. Exceptions other than UpdateError pass
  // through and fail the test.
  std::string refusal(std::string_view version, const Runner& run) {
    try {
      verify(app(), version, run);
    } catch (const UpdateError& e) {
      return e.what();
    }
    return {};
  }
  QTemporaryDir tmp_;
  std::vector<std::vector<std::string>> asked_;
};

TEST_F(SelfUpdateVerify, ASignedBundleOfTheAnnouncedVersionPassesInEitherForm) {
  for (const Form form : {Form::Xml, Form::Binary}) {
    write_plist(app(), info(BUNDLE_ID.c_str(), "1.8.0"), form);
    // The record grows with each call, so it is emptied to keep the count at one for either form.
    asked_.clear();
    EXPECT_NO_THROW(verify(app(), "1.8.0", answering(0)));
    ASSERT_EQ(asked_.size(), 1u);
    // The requirement is joined to -R as one argument. Its leading "=" tells codesign that the
    // text itself follows rather than the name of a file.
    EXPECT_EQ(asked_[0], (std::vector<std::string>{codesign_program(), "--verify", "--deep", "--strict",
                                                   "-R" + requirement(), app().string()}));
  }
  EXPECT_EQ(requirement(), "=anchor apple generic and identifier \"" + BUNDLE_ID +
                               "\" and certificate leaf[subject.OU] = \"" + team_id() + "\"");
  // The comparison above would also hold with an empty team, so that is ruled out separately.
  EXPECT_FALSE(team_id().empty());
}

TEST_F(SelfUpdateVerify, ARefusedSignatureStopsBeforeInfoPlistIsRead) {
  // No Info.plist at all: the signature's refusal comes first.
  EXPECT_EQ(refusal("1.8.0", answering(1)), "The update isn't signed by Orvane, so it wasn't installed.");
  EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(SelfUpdateVerify, AnUnreadableInvalidOrIllTypedInfoPlistIsNoCompleteApp) {
  const std::string incomplete = "The update isn't a complete Orvane app.";
  fs::create_directories(app() / "Contents");
  EXPECT_EQ(refusal("1.8.0", answering(0)), incomplete);  // missing
  std::ofstream(app() / "Contents/Info.plist") << "not a property list";
  EXPECT_EQ(refusal("1.8.0", answering(0)), incomplete);
  std::ofstream(app() / "Contents/Info.plist", std::ios::trunc);
  EXPECT_EQ(refusal("1.8.0", answering(0)), incomplete);  // empty
  {
    // The inner scope closes the stream, which flushes the last bytes before verify opens the
    // file.
    std::ofstream big(app() / "Contents/Info.plist", std::ios::trunc);
    big << std::string((1 << 20) + 1, ' ');
  }
  EXPECT_EQ(refusal("1.8.0", answering(0)), incomplete);  // past the 1 MiB read
  plist_t dict = plist_new_dict();
  // The identifier is present but is a number. That makes the app incomplete, whereas a missing
  // identifier is reported as a version mismatch in the next test.
  plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_uint(7));
  plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string("1.8.0"));
  write_plist(app(), dict, Form::Xml);
  EXPECT_EQ(refusal("1.8.0", answering(0)), incomplete);
  // A valid property list whose root is not a dictionary.
  plist_t array = plist_new_array();
  write_plist(app(), array, Form::Binary);
  EXPECT_EQ(refusal("1.8.0", answering(0)), incomplete);
}

TEST_F(SelfUpdateVerify, TheIdentifierAndVersionMustMatchExactly) {
  const std::string other = "The update isn't the version that was announced, so it wasn't installed.";
  // Both sides are compared as plain text: a leading "v" in the announced version or a trailing
  // space in the bundle's is enough to refuse it. The null entries leave a key out, which gives
  // this same message.
  struct Case {
    const char* id;
    const char* version;
    const char* announced;
  } cases[] = {{BUNDLE_ID.c_str(), "1.7.6", "v1.7.6"},
               {BUNDLE_ID.c_str(), "1.7.6 ", "1.7.6"},
               {"com.example.Other", "1.7.6", "1.7.6"},
               {nullptr, "1.7.6", "1.7.6"},
               {BUNDLE_ID.c_str(), nullptr, "1.7.6"}};
  for (const Case& c : cases) {
    write_plist(app(), info(c.id, c.version), Form::Binary);
    EXPECT_EQ(refusal(c.announced, answering(0)), other) << (c.id ? c.id : "-") << " " << (c.version ? c.version : "-");
  }
}

TEST_F(SelfUpdateVerify, TheRunnerAnswersExitStatusesAndCannotStartAMissingProgram) {
  // The program is looked up on PATH, and a non-zero exit is returned as a value rather than
  // thrown.
  EXPECT_EQ(run_program({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(run_program({"sh", "-c", "read line; echo out; echo err >&2; exit 0"}), 0);  // stdin is empty
  // A failed start has no exit status to report, so it raises an exception that callers can tell
  // apart from a refusal.
  EXPECT_THROW(run_program({"orvane-no-such-program"}), std::system_error);

  // Without codesign on PATH, verify's default runner raises its spawn error.
  write_plist(app(), info(BUNDLE_ID.c_str(), "1.8.0"), Form::Xml);
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string saved = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", tmp_.path().toStdString().c_str(), 1);
  // An EXPECT rather than an ASSERT, so a failure here still reaches the line that restores PATH
  // for the tests that follow.
  EXPECT_THROW(verify(app(), "1.8.0"), std::system_error);
  setenv("PATH", saved.c_str(), 1);
}

// A bundle as the build makes it, signed by `team` (none: signed by no team).
void signed_app(const fs::path& app, const std::optional<std::string>& team, const std::string& id = BUNDLE_ID) {
  // The plist carries BUNDLE_ID whatever `id` is, since `id` goes to the signature alone. A bundle
  // signed under another identifier is therefore refused for its signature, not for its plist.
  write_plist(app, info(BUNDLE_ID.c_str(), "1.8.0"), Form::Xml);
  std::ofstream(app / "Contents/MacOS/Orvane") << "binary";
  fs::permissions(app / "Contents/MacOS/Orvane", fs::perms::owner_exec, fs::perm_options::add);
  const fs::path fw = app / "Contents/Frameworks/Q.framework";
  fs::create_directories(fw / "Versions/A");
  std::ofstream(fw / "Versions/A/Q") << "library";
  // The link's target is relative to Versions, so Current leads to Versions/A wherever the bundle
  // lies.
  fs::create_directory_symlink("A", fw / "Versions/Current");
  // Signing comes last, once the files, modes and links it has to cover are in place.
  self_update_testing::sign_bundle(app, id, team);
}

TEST_F(SelfUpdateVerify, TheCodesignStandInPassesOnlyAnUnchangedBundleOfOurTeam) {
  const std::string unsigned_text = "The update isn't signed by Orvane, so it wasn't installed.";
  const fs::path library = "Contents/Frameworks/Q.framework/Versions/A/Q";
  struct Case {
    const char* what;
    std::optional<std::string> team;
    std::string id;
    // Runs on the bundle once it is signed, and is empty where the signature itself is what is
    // wrong. The changed byte turns "library" into "librarz", the same seven characters long, so a
    // check of file sizes would miss it.
    std::function<void(const fs::path&)> after_signing;
  } cases[] = {
      {"another team", std::string("OTHERTEAM1"), BUNDLE_ID, {}},
      {"no team", std::nullopt, BUNDLE_ID, {}},
      {"another identifier", team_id(), "com.example.Other", {}},
      {"a changed byte", team_id(), BUNDLE_ID, [&](const fs::path& a) { std::ofstream(a / library) << "librarz"; }},
      {"an extra file", team_id(), BUNDLE_ID, [](const fs::path& a) { std::ofstream(a / "Contents/MacOS/extra") << "x"; }},
      {"a missing file", team_id(), BUNDLE_ID, [&](const fs::path& a) { fs::remove(a / library); }},
      {"a changed mode", team_id(), BUNDLE_ID,
       [&](const fs::path& a) { fs::permissions(a / library, fs::perms::owner_exec, fs::perm_options::add); }},
      {"a link retargeted", team_id(), BUNDLE_ID,
       [](const fs::path& a) {
         const fs::path current = a / "Contents/Frameworks/Q.framework/Versions/Current";
         // The old link has to go first, as creating a link fails where one already exists.
         fs::remove(current);
         fs::create_directory_symlink(".", current);
       }},
  };
  const self_update_testing::StandIns stand_ins(tmp_.path().toStdString());
  signed_app(app(), team_id());
  // Shows that the untouched bundle passes with the default runner, so the refusals below come
  // from what each case alters.
  EXPECT_NO_THROW(verify(app(), "1.8.0"));
  ASSERT_EQ(stand_ins.calls().size(), 1u);
  EXPECT_EQ(stand_ins.calls()[0],
            (std::vector<std::string>{"codesign", "--verify", "--deep", "--strict", "-R" + requirement(), app().string()}));
  for (const Case& c : cases) {
    // Starts from an empty path, so an extra file or a changed mode from the previous case cannot
    // cause the next refusal.
    fs::remove_all(app());
    signed_app(app(), c.team, c.id);
    if (c.after_signing) c.after_signing(app());
    EXPECT_EQ(refusal("1.8.0", run_program), unsigned_text) << c.what;
  }
  // One call for the accepted bundle and one for each of the eight cases, nine in total, which
  // shows that the refusals came after codesign was asked.
  EXPECT_EQ(stand_ins.calls().size(), 1u + std::size(cases));
}

}  // namespace
}  // namespace self_update
