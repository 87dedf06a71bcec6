// The archive's entry checks before unpacking and the walk of the unpacked tree: one table of
// archives each refused (and the shapes a real bundle has, which pass), the refusal as the user
// and the log see it, and links or odd files found only after unpacking.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <self_update/make_zip.h>
#include <self_update/sign_bundle.h>
#include <self_update/stand_ins.h>

#include "system/paths.h"
#include "updates/self_update.h"
#include "updates/update_archive.h"
#include "updates/update_download.h"

namespace self_update {
namespace {

namespace fs = std::filesystem;
using namespace self_update_testing;

class UpdateArchive : public ::testing::Test {
 protected:
  fs::path dir() const { return fs::path(tmp_.path().toStdString()); }
  fs::path zip(const std::vector<ZipEntry>& entries) {
    const fs::path out = dir() / ("a" + std::to_string(++count_) + ".zip");
    make_zip(out, entries);
    return out;
  }
  QTemporaryDir tmp_;
  int count_ = 0;
};

// Why the download of `archive`, as the feed announces it, with the helpers found on PATH, failed.
std::string download_refusal(const fs::path& archive, const fs::path& work) {
  std::ifstream in(archive, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const Opener push = [&bytes](const std::string&, double, Transfer& t) {
    t.head(200, std::nullopt);
    t.body(bytes.data(), bytes.size());
  };
  try {
    download({"1.8.0", "", "", "", "", {}, "https://example.com/a.zip", sha256_hex(bytes)}, work, {}, {.opener = push});
  } catch (const UpdateError& e) {
    return e.what();
  }
  return "(none)";
}

// Five entries that make a complete bundle by themselves, with more added after them. What a case
// adds is thus the sole difference between a passing archive and a refused one.
std::vector<ZipEntry> bundle(std::vector<ZipEntry> more = {}) {
  std::vector<ZipEntry> entries = {folder_entry("Orvane.app"), folder_entry("Orvane.app/Contents"),
                                   folder_entry("Orvane.app/Contents/MacOS"), file_entry("Orvane.app/Contents/MacOS/Orvane", "bin"),
                                   file_entry("Orvane.app/Contents/Info.plist", "<plist/>")};
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

TEST_F(UpdateArchive, SoundBundlesPass) {
  EXPECT_EQ(archive_problem(zip(bundle())), std::nullopt);
  // A framework's usual links, inside their bundle; files need no folder entries of their own.
  const std::string fw = "Orvane.app/Contents/Frameworks/Q.framework/";
  // Links are judged from the folder that holds them. Contents/Up points to ../Contents/MacOS: up
  // to Orvane.app, then down to Contents/MacOS, still inside the bundle, so two dots in a target
  // aren't refused as such.
  EXPECT_EQ(archive_problem(zip(bundle({file_entry(fw + "Versions/A/Q"), link_entry(fw + "Versions/Current", "A"),
                                        link_entry(fw + "Q", "Versions/Current/Q"),
                                        link_entry("Orvane.app/Contents/Up", "../Contents/MacOS")}))),
            std::nullopt);
}

TEST_F(UpdateArchive, UnsafeArchivesAreRefusedBeforeUnpacking) {
  // The limit for a link is its own bundle, not the unpacking folder: ../../../Other.app from
  // Orvane.app/Contents/MacOS climbs three levels to the folder beside Orvane.app and is refused.
  // An entry below a link is refused too, even when the link stays inside, because unpacking it
  // would write through the link.
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    // Bytes to find in the finished archive and what to put in their place. Each pair has equal
    // length, four bytes for four, so the sizes and offsets stored in the zip still hold. This is
    // how one entry gets a NUL in its name and another the name of its neighbour.
    std::pair<std::string, std::string> patch{};
  } cases[] = {
      {"absolute", bundle({file_entry("/tmp/evil")})},
      {"dot dot", bundle({file_entry("Orvane.app/../evil")})},
      {"leading dot dot", bundle({file_entry("../evil")})},
      {"dot", bundle({file_entry("Orvane.app/./x")})},
      {"empty component", bundle({file_entry("Orvane.app//x")})},
      {"backslash", bundle({file_entry("Orvane.app\\..\\..\\evil")})},
      {"NUL", bundle({file_entry("Orvane.app/Contents/aZZb")}), {"aZZb", std::string("a\0/b", 4)}},
      {"duplicate", bundle({file_entry("Orvane.app/Contents/dupA"), file_entry("Orvane.app/Contents/dupB")}), {"dupB", "dupA"}},
      {"fifo", bundle({{"Orvane.app/Contents/pipe", "", S_IFIFO | 0644}})},
      {"device", bundle({{"Orvane.app/Contents/dev", "", S_IFCHR | 0644}})},
      {"absolute link", bundle({link_entry("Orvane.app/Contents/l", "/etc")})},
      {"link leaving", bundle({link_entry("Orvane.app/Contents/l", "../../elsewhere")})},
      {"link leaving by steps", bundle({link_entry("Orvane.app/Contents/MacOS/l", "../../../Other.app")})},
      {"top-level link", bundle({link_entry("Orvane.app.link", "Orvane.app")})},
      {"empty link", bundle({link_entry("Orvane.app/Contents/l", "")})},
      {"below a link", bundle({link_entry("Orvane.app/Contents/l", "MacOS"), file_entry("Orvane.app/Contents/l/x")})},
      {"folder below a link", bundle({link_entry("Orvane.app/Contents/l", "MacOS"), folder_entry("Orvane.app/Contents/l/d")})},
  };
  // Each is also downloaded with the stand-ins on PATH: ditto never runs, nothing is unpacked.
  const StandIns stand_ins(dir());
  const fs::path work = dir() / "work";
  for (const Case& c : cases) {
    const fs::path archive = zip(c.entries);
    if (!c.patch.first.empty()) patch_bytes(archive, c.patch.first, c.patch.second);
    // Checked at three levels: the reason found, the exception made from it, and the full
    // download, which must stop before the unpacked folder is made.
    EXPECT_NE(archive_problem(archive), std::nullopt) << c.what;
    EXPECT_THROW(check_archive(archive), UpdateError) << c.what;

    EXPECT_EQ(download_refusal(archive, work), "The update couldn't be unpacked.") << c.what;
    EXPECT_FALSE(fs::exists(work / "unpacked")) << c.what;
  }
  EXPECT_TRUE(stand_ins.calls().empty());
  EXPECT_FALSE(fs::exists(dir() / "evil"));

  // A link stored as made on BeOS reads as a file here, but unzip makes the link: the walk
  // after unpacking refuses it, before codesign is asked.
  const fs::path archive = zip(bundle({{"Orvane.app/Contents/l", "/etc", S_IFLNK | 0777, ZIP_OPSYS_BEOS}}));
  ASSERT_EQ(archive_problem(archive), std::nullopt);
  EXPECT_EQ(download_refusal(archive, work), "The update couldn't be unpacked.");
  ASSERT_TRUE(fs::is_symlink(work / "unpacked/Orvane.app/Contents/l"));
  ASSERT_EQ(stand_ins.calls().size(), 1u);
  EXPECT_EQ(stand_ins.calls()[0][0], "ditto");
}

TEST_F(UpdateArchive, AtMostOneGibibyteDeclared) {
  // Two entries of half a gibibyte each reach the limit exactly; a third half is refused.
  const std::uint32_t half = 1u << 29;
  // 2^29 is 536,870,912, so two entries declare 1,073,741,824 bytes and pass, which makes the
  // limit inclusive; three declare 1,610,612,736. The files are written empty and carry the size
  // as a declaration, so the sum comes from the archive's own records and not from its data.
  const fs::path exact = dir() / "exact.zip", over = dir() / "over.zip";
  write_empty_files_zip(exact, {"Orvane.app/a", "Orvane.app/b"}, half);
  EXPECT_EQ(archive_problem(exact), std::nullopt);
  write_empty_files_zip(over, {"Orvane.app/a", "Orvane.app/b", "Orvane.app/c"}, half);
  EXPECT_EQ(archive_problem(over), std::optional<std::string>("too many bytes"));
}

TEST_F(UpdateArchive, NotAnArchiveOrTooManyEntries) {
  const fs::path junk = dir() / "junk.zip";
  std::ofstream(junk) << "not a zip at all";
  EXPECT_NE(archive_problem(junk), std::nullopt);
  EXPECT_NE(archive_problem(dir() / "missing.zip"), std::nullopt);

  std::vector<std::string> names;
  // Names must differ, or the duplicate check would refuse the archive for another reason than its
  // count.
  for (std::uint64_t i = 0; i < MAX_ARCHIVE_ENTRIES; ++i) names.push_back("Orvane.app/f" + std::to_string(i));
  const fs::path most = dir() / "most.zip", one_more = dir() / "more.zip";
  write_empty_files_zip(most, names);
  EXPECT_EQ(archive_problem(most), std::nullopt);
  names.push_back("Orvane.app/last");
  write_empty_files_zip(one_more, names);
  EXPECT_EQ(archive_problem(one_more), std::optional<std::string>("too many entries"));
}

TEST_F(UpdateArchive, TheRefusalIsTheUnpackingText) {
  const fs::path archive = zip(bundle({file_entry("../evil")}));
  try {
    check_archive(archive);
    FAIL() << "no refusal";
  } catch (const UpdateError& e) {
    EXPECT_STREQ(e.what(), "The update couldn't be unpacked.");
  }
  EXPECT_NO_THROW(check_archive(zip(bundle())));
}

TEST_F(UpdateArchive, TheUnpackedTreeIsWalkedWithoutFollowingLinks) {
  const fs::path root = dir() / "unpacked";
  fs::create_directories(root / "Orvane.app/Contents/MacOS");
  std::ofstream(root / "Orvane.app/Contents/MacOS/Orvane") << "bin";
  fs::create_directory_symlink("MacOS", root / "Orvane.app/Contents/Current");
  EXPECT_EQ(tree_problem(root), std::nullopt);
  EXPECT_NO_THROW(check_tree(root));

  // Links that only the unpacked tree shows, and a fifo.
  fs::create_directory_symlink("/etc", root / "Orvane.app/Contents/Out");
  EXPECT_NE(tree_problem(root), std::nullopt);
  EXPECT_THROW(check_tree(root), UpdateError);
  fs::remove(root / "Orvane.app/Contents/Out");
  // From Orvane.app/Contents, three steps up pass Orvane.app and the unpacked root and land in its
  // parent. Nothing named x exists there, so the refusal doesn't depend on the link's target being
  // present.
  fs::create_symlink("../../../x", root / "Orvane.app/Contents/Up");
  EXPECT_NE(tree_problem(root), std::nullopt);
  fs::remove(root / "Orvane.app/Contents/Up");
  ASSERT_EQ(::mkfifo((root / "Orvane.app/Contents/pipe").c_str(), 0600), 0);
  EXPECT_NE(tree_problem(root), std::nullopt);
  fs::remove(root / "Orvane.app/Contents/pipe");
  // Passing again after the last removal shows that the refusals above came from the planted items
  // and not from the bundle around them.
  EXPECT_EQ(tree_problem(root), std::nullopt);
}

TEST(SelfUpdate, AnnouncedVersionsThatCouldLeaveTheWorkFolder) {
  // The version becomes part of a file name, so separators, double dots, blanks and a semicolon
  // are refused, as is an empty one.
  for (const char* bad : {"../../x", "a/b", "..", "", "1..2", "1.0 ", "1.0\\x", "v1.0;rm"})
    EXPECT_FALSE(plain_version(bad)) << bad;
  // 65 characters fail and 64 pass below, so 64 is the longest version accepted.
  EXPECT_FALSE(plain_version(std::string(65, '1')));
  // The length 5 is needed: built from the literal alone, the string would end at the NUL and be
  // plain 1.0, and the case would test nothing.
  EXPECT_FALSE(plain_version(std::string("1.0\0x", 5)));
  for (const char* good : {"1.8.0+build.2", "1.7.6", "v1.7.6", "2.0.0-beta_1"}) EXPECT_TRUE(plain_version(good)) << good;
  EXPECT_TRUE(plain_version(std::string(64, '1')));
  EXPECT_EQ(archive_name("1.8.0"), "Orvane-1.8.0-mac.zip");
}

TEST(SelfUpdate, TheBundleOfAnExecutable) {
  // The folder above the file may be MacOS or Helpers, but Contents and .app must match in case,
  // and the path has to include the .app folder. /Orvane.app/Contents/Helpers/tool gives
  // /Orvane.app, three levels up.
  struct Case {
    const char* executable;
    std::optional<fs::path> want;
  } cases[] = {{"/Applications/Orvane.app/Contents/MacOS/Orvane", fs::path("/Applications/Orvane.app")},
               {"/Orvane.app/Contents/Helpers/tool", fs::path("/Orvane.app")},
               {"/usr/bin/orvane", std::nullopt},
               {"/Applications/Orvane.app/contents/MacOS/Orvane", std::nullopt},
               {"/Applications/Orvane.APP/Contents/MacOS/Orvane", std::nullopt},
               {"Contents/MacOS/Orvane", std::nullopt},
               {"/MacOS/Orvane", std::nullopt},
               {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(bundle_of(c.executable), c.want) << c.executable;
}

TEST_F(UpdateArchive, ALinkToTheExecutableFindsItsBundleOnceResolved) {
  // Made canonical first, because a temporary folder may itself be reached through a link, as on
  // macOS, and the result below is compared with a resolved path.
  const fs::path app = fs::canonical(dir()) / "Orvane.app";
  fs::create_directories(app / "Contents/MacOS");
  std::ofstream(app / "Contents/MacOS/Orvane") << "bin";
  fs::create_symlink(app / "Contents/MacOS/Orvane", dir() / "orvane");
  EXPECT_EQ(bundle_of(fs::canonical(dir() / "orvane")), app);
  // The link is not followed here, so a caller has to resolve the executable's path before asking.
  EXPECT_EQ(bundle_of(dir() / "orvane"), std::nullopt);
  // A build run from its sources has no bundle, whatever it is handed.
  if (!paths::is_frozen()) {
    EXPECT_EQ(running_bundle(app / "Contents/MacOS/Orvane"), std::nullopt);
  }
}

TEST_F(UpdateArchive, CanInstallWantsABundleAZipADigestAndAWritableParent) {
  const std::string digest(64, 'a');
  const updates::UpdateInfo good("1.8.0", "", "https://example.com/x.dmg", "", "", {},
                                 "https://example.com/Orvane-1.8.0-mac.zip", digest);
  const fs::path app = dir() / "Orvane.app";
  fs::create_directories(app);
  // The bundle folder is empty here, so the answer rests on the parent folder and the announced
  // data, not on the bundle's content.
  EXPECT_TRUE(can_install(good, app));
  struct Case {
    const char* what;
    updates::UpdateInfo info;
  } refused[] = {
      {"no address", {"1.8.0", "", "", "", "", {}, "", digest}},
      {"no digest", {"1.8.0", "", "", "", "", {}, "https://example.com/a.zip", ""}},
      {"http", {"1.8.0", "", "", "", "", {}, "http://example.com/a.zip", digest}},
      {"63 digits", {"1.8.0", "", "", "", "", {}, "https://example.com/a.zip", std::string(63, 'a')}},
  };
  for (const Case& c : refused) EXPECT_FALSE(can_install(c.info, app)) << c.what;
  if (!paths::is_frozen()) {
    EXPECT_FALSE(can_install(good));  // no running bundle
  }
  EXPECT_FALSE(can_install(good, dir() / "missing" / "Orvane.app"));
}

// Only the folder holding the bundle counts: a writable bundle in a read-only folder is refused.
// Root writes anywhere, so as root the question is asked by a child running as nobody.
TEST_F(UpdateArchive, AnUnwritableParentRefusesEvenAWritableBundle) {
  const updates::UpdateInfo good("1.8.0", "", "", "", "", {}, "https://example.com/a.zip", std::string(64, 'f'));
  // A QTemporaryDir is private to its owner, so without read and search rights for others the
  // child running as nobody couldn't reach even the open folder.
  fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  // The bundle is created and opened up first and its parent's mode is set last; with the parent
  // locked earlier, a user other than root couldn't create the bundle in it.
  auto place = [&](const char* name, fs::perms parent_mode) {
    const fs::path app = dir() / name / "Orvane.app";
    fs::create_directories(app);
    fs::permissions(app, fs::perms::all);
    fs::permissions(app.parent_path(), parent_mode);
    return app;
  };
  const fs::path locked = place("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path open = place("open", fs::perms::all);
  auto ask = [&](const fs::path& app) {
    if (::geteuid() != 0) return can_install(good, app);
    // Giving up root this way can't be undone in a process, so a child does it and the test itself
    // keeps its rights.
    const pid_t child = ::fork();
    if (child == 0) {
      // The group goes first: once the user is no longer root, setgid would be refused. The child
      // answers by exit code, 2 for rights not dropped, 1 for can install and 0 for can't, and
      // leaves through _exit so that exit handlers and buffered output inherited from the test
      // aren't run a second time.
      const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(!ok ? 2 : can_install(good, app) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without this check, a child that couldn't drop its rights would read as a refusal, and the
    // locked case would pass for the wrong reason.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  };
  EXPECT_FALSE(ask(locked));
  EXPECT_TRUE(ask(open));
  // Gives the owner write access back, or a user other than root couldn't remove the temporary
  // folder when the test ends.
  fs::permissions(locked.parent_path(), fs::perms::owner_all);
}

TEST_F(UpdateArchive, TheUnpackedFolderHoldsExactlyOneCompleteBundle) {
  auto unpacked = [this](const std::vector<const char*>& folders) {
    const fs::path root = dir() / ("u" + std::to_string(++count_));
    fs::create_directories(root);
    for (const char* f : folders) fs::create_directories(root / f);
    return root;
  };
  EXPECT_EQ(find_bundle(unpacked({"Orvane.app/Contents/MacOS", "notes"})).filename(), "Orvane.app");
  // Refused in turn: two bundles, where neither can be preferred; a bundle one level down; one
  // without Contents/MacOS; and an empty folder.
  for (const auto& folders : std::vector<std::vector<const char*>>{{"A.app/Contents/MacOS", "B.app/Contents/MacOS"},
                                                                  {"sub/Orvane.app/Contents/MacOS"},
                                                                  {"Orvane.app/Contents"},
                                                                  {}}) {
    try {
      find_bundle(unpacked(folders));
      ADD_FAILURE() << "accepted";
    } catch (const UpdateError& e) {
      EXPECT_STREQ(e.what(), "The update isn't a complete Orvane app.");
    }
  }
}

}  // namespace
}  // namespace self_update
