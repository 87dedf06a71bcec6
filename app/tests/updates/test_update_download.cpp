// The streamed download: the cap at its edge, progress and its totals, the digest in either
// case and a mismatch, a progress callback that cancels, versions refused before any request,
// the whole way to a verified bundle with the stand-in ditto and codesign, and what the HTTPS opener makes of
// a missing page, a plain-http hop, a refused port, a broken length and its User-Agent.
#include <gtest/gtest.h>

#include <dirent.h>
#include <openssl/evp.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <self_update/make_zip.h>
#include <self_update/sign_bundle.h>
#include <self_update/stand_ins.h>

#include "system/identity.h"
#include "tests/cloud/cloud_test_support.h"
#include "updates/update_download.h"
#include "updates/versions.h"

namespace self_update {
namespace {

namespace fs = std::filesystem;
using namespace self_update_testing;

std::string sha256(const std::string& bytes) { return sha256_hex(bytes); }

// The SHA-256 of `count` zero bytes, in pieces.
std::string zeros_sha256(std::uint64_t count) {
  // Hashing piece by piece keeps memory at one 1 MiB block, even when count is as large as the
  // download cap.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  const std::string block(1 << 20, '\0');
  for (std::uint64_t left = count; left > 0;) {
    // The last piece may be short: a count of 1048581 hashes 1048576 bytes and then 5. A count of
    // zero skips the loop and gives the digest of empty input.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    EVP_DigestUpdate(ctx, block.data(), take);
    left -= take;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, md, &length);
  EVP_MD_CTX_free(ctx);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Room for two hex digits and the terminator. The %02x keeps a leading zero, so byte 10
    // becomes "0a" and a 32-byte digest always gives 64 lower-case characters.
    char two[3];
    std::snprintf(two, sizeof two, "%02x", md[i]);
    hex += two;
  }
  return hex;
}

// Fills only the version, the archive's address and its digest. The default address is never
// contacted, because the tests that leave it in place pass an opener that ignores its address.
updates::UpdateInfo entry(const std::string& version, const std::string& digest, const std::string& url = "https://x/y.zip") {
  return {version, "", "", "", "", {}, url, digest};
}

// Pushes a 200 answer of `bytes` (in 100000-byte chunks), with `length` as its Content-Length.
Opener pushing(std::string bytes, std::optional<std::string> length = std::nullopt, int* calls = nullptr) {
  // The opener owns its bytes, but calls is a plain pointer, so the counter has to outlive the
  // opener. It counts before the head is pushed, so even a request that is stopped at once shows
  // up.
  return [bytes = std::move(bytes), length, calls](const std::string&, double, Transfer& t) {
    if (calls) ++*calls;
    t.head(200, length);
    // A body of 250000 bytes goes out as 100000, 100000 and 50000. A false answer from body ends
    // the push, and an empty string makes no body call at all.
    for (std::size_t at = 0; at < bytes.size(); at += 100000)
      if (!t.body(bytes.data() + at, std::min<std::size_t>(100000, bytes.size() - at))) return;
  };
}

// `count` zero bytes, pushed in 1 MiB chunks.
Opener zeros(std::uint64_t count) {
  return [count](const std::string&, double, Transfer& t) {
    // No length is announced, so a download that runs over the cap can only be noticed by counting
    // the bytes as they arrive.
    t.head(200, std::nullopt);
    const std::string block(1 << 20, '\0');
    for (std::uint64_t left = count; left > 0;) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      // The receiver asks for a stop by returning false; without this return the rest of the zeros
      // would still be pushed at it.
      if (!t.body(block.data(), take)) return;
      left -= take;
    }
  };
}

int open_descriptors() {
  int n = 0;
  // The iterator's own descriptor is counted too. As that holds for each count, two results can be
  // compared with each other, but a single one is not an exact figure.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

class UpdateDownload : public cloud_testing::AloneGatewayTest {
 protected:
  // The fixture never creates this folder. A test can therefore tell from its absence that
  // download gave up before touching the disk.
  fs::path work() const { return fs::path(tmp_.path().toStdString()) / "work"; }
  // Turns a refused download into its message so that it can be compared as text. A download that
  // succeeds gives "(none)", which matches no expected message, and an exception other than
  // UpdateError passes through to the test.
  std::string refusal(const updates::UpdateInfo& info, const DownloadOptions& options, const Progress& progress = {}) {
    try {
      download(info, work(), progress, options);
    } catch (const UpdateError& e) {
      return e.what();
    }
    return "(none)";
  }
  // The version in here is the 1.8.0 that the tests using signed_zip also announce in their
  // entries; keep the two in step.
  static std::string info_plist() {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
           std::string(identity::BUNDLE_ID) +
           "</string><key>CFBundleShortVersionString</key><string>1.8.0</string></dict></plist>";
  }
  // A bundle signed by our team, zipped; `after_signing` may change the tree first.
  std::string signed_zip(const std::function<void(const fs::path&)>& after_signing = {}) {
    const fs::path root = fs::path(tmp_.path().toStdString()) / "built";
    // A test may build twice, so the earlier tree goes first; otherwise its files could end up in
    // the second archive.
    fs::remove_all(root);
    const fs::path app = root / "Orvane.app";
    fs::create_directories(app / "Contents/MacOS");
    fs::create_directories(app / "Contents/Frameworks/Q.framework/Versions/A");
    std::ofstream(app / "Contents/MacOS/Orvane") << "binary";
    fs::permissions(app / "Contents/MacOS/Orvane", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(app / "Contents/Frameworks/Q.framework/Versions/A/Q") << "library";
    // The target is relative, so the link still points at A once the bundle is unpacked in another
    // folder.
    fs::create_directory_symlink("A", app / "Contents/Frameworks/Q.framework/Versions/Current");
    std::ofstream(app / "Contents/Info.plist") << info_plist();
    // Signing follows the last write to the bundle, since a file changed later no longer agrees
    // with the manifest. The hook below uses exactly that to make a bundle that fails its check.
    sign_bundle(app, std::string(identity::BUNDLE_ID), team_id());
    if (after_signing) after_signing(app);
    const fs::path out = fs::path(tmp_.path().toStdString()) / "signed.zip";
    // Zips root rather than app, so that Orvane.app is itself the top folder in the archive. The
    // archive is written beside root, not inside it, and so cannot pack itself.
    zip_tree(root, out);
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Has to stay above stand_ins_: members are initialised in the order they are declared, and
  // stand_ins_ takes this folder's path.
  QTemporaryDir tmp_;
  // ditto and codesign as the Mac has them, on PATH: ditto unpacks with unzip, codesign checks
  // the manifest sign_bundle wrote.
  const StandIns stand_ins_{tmp_.path().toStdString()};
};

TEST_F(UpdateDownload, TheWholeWayToAVerifiedBundle) {
  const std::string zip = signed_zip();
  std::string upper = sha256(zip);
  // A published digest in capitals must be accepted just like the plain sha256() result the other
  // tests pass.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const fs::path app = download(entry("1.8.0", upper), work(), {}, {.opener = pushing(zip)});
  EXPECT_EQ(app, work() / "unpacked" / "Orvane.app");
  EXPECT_TRUE(fs::is_symlink(app / "Contents/Frameworks/Q.framework/Versions/Current"));
  EXPECT_TRUE(fs::exists(work() / "Orvane-1.8.0-mac.zip"));
  // The folder must be exactly 0700 and the archive exactly 0600, so no other account can read or
  // swap the file between the digest check and the unpacking.
  EXPECT_EQ(fs::status(work()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(work() / "Orvane-1.8.0-mac.zip").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto calls = stand_ins_.calls();
  // Stops the test here if a call is absent, because the next checks index into the list. The
  // order counts as well: ditto has to unpack the bundle before codesign can verify it.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"ditto", "-x", "-k", (work() / "Orvane-1.8.0-mac.zip").string(),
                                                (work() / "unpacked").string()}));
  // The requirement is joined to -R as one argument; passed separately, it would make a different
  // argument list and fail this comparison.
  EXPECT_EQ(calls[1], (std::vector<std::string>{"codesign", "--verify", "--deep", "--strict", "-R" + requirement(),
                                                app.string()}));

  // Changed after signing: unpacked, then refused by the signature.
  const std::string changed = signed_zip([](const fs::path& a) { std::ofstream(a / "Contents/MacOS/Orvane") << "binarz"; });
  EXPECT_EQ(refusal(entry("1.8.0", sha256(changed)), {.opener = pushing(changed)}),
            "The update isn't signed by Orvane, so it wasn't installed.");
  // Two calls from the first download and two from this one: ditto and codesign both ran again
  // before the refusal.
  EXPECT_EQ(stand_ins_.calls().size(), 4u);
}

TEST_F(UpdateDownload, AnUnsafeArchiveNeverReachesDitto) {
  const fs::path out = fs::path(tmp_.path().toStdString()) / "evil.zip";
  // The name climbs two levels, out of Orvane.app and then out of the folder it is unpacked into.
  // Its digest is correct, so the refusal has to come from looking at the archive's entries.
  make_zip(out, {file_entry("Orvane.app/../../evil")});
  std::ifstream in(out, std::ios::binary);
  const std::string zip(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(refusal(entry("1.8.0", sha256(zip)), {.opener = pushing(zip)}),
            "The update couldn't be unpacked.");
  // The message alone does not tell a rejected entry from a failed ditto. The empty call list
  // shows that the check comes before the tool is started.
  EXPECT_TRUE(stand_ins_.calls().empty());
}

TEST_F(UpdateDownload, TheCapAtItsEdge) {
  const std::uint64_t cap = MAX_DOWNLOAD_BYTES;
  const fs::path archive = work() / "Orvane-1.8.0-mac.zip";
  // Exactly the cap passes it and the digest: only the unpacking refuses zeros.
  EXPECT_EQ(refusal(entry("1.8.0", zeros_sha256(cap)), {.opener = zeros(cap)}),
            "The update couldn't be unpacked.");
  // One byte over the cap. The digest given is the right one for these bytes, so size is the sole
  // ground for refusing them.
  EXPECT_EQ(refusal(entry("1.8.0", zeros_sha256(cap + 1)), {.opener = zeros(cap + 1)}),
            "The download was much larger than a Orvane update, so it was stopped.");
  ASSERT_TRUE(fs::exists(archive));
  // The source sends just cap + 1 bytes, so a file larger than the cap holds all of them: the
  // excess is written before the count stops the download. In general the overshoot stays below
  // one piece.
  EXPECT_GT(fs::file_size(archive), cap);
  EXPECT_LE(fs::file_size(archive), cap + PIECE_BYTES - 1);
  EXPECT_TRUE(stand_ins_.calls().empty());
}

TEST_F(UpdateDownload, ProgressComesPerPieceWithTheAnnouncedTotal) {
  // Three full pieces and a tail of 10 bytes, which should give four progress calls.
  const std::string body(3 * PIECE_BYTES + 10, 'z');
  // Without a length the total is 0. The announced 999 is passed on although the body is longer,
  // and "12abc" counts as its leading digits, 12.
  for (const auto& [length, total] : {std::pair<std::optional<std::string>, std::uint64_t>{std::nullopt, 0},
                                      {"999", 999}, {"12abc", 12}}) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    // The result is dropped on purpose. The body is no zip and fails later, after the progress
    // calls of interest have been made.
    refusal(entry("1.8.0", sha256(body)), {.opener = pushing(body, length)},
            [&](std::uint64_t done, std::uint64_t all) { calls.emplace_back(done, all); });
    ASSERT_EQ(calls.size(), 4u);
    // The first number is the running sum, not the size of the piece, and the 100000-byte chunks
    // of the opener do not show through in it.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(calls[i], std::make_pair((i + 1) * PIECE_BYTES, total));
    EXPECT_EQ(calls[3], std::make_pair(static_cast<std::uint64_t>(body.size()), total));
  }
  // An empty body: no progress, and no archive to keep after the digest refuses it.
  int progress_calls = 0;
  // The digest is well formed but belongs to other bytes, so the comparison itself refuses it, not
  // a check of its format.
  EXPECT_EQ(refusal(entry("1.8.0", std::string(64, 'a')), {.opener = pushing("")}, [&](auto, auto) { ++progress_calls; }),
            "The download didn't match what was published, so it wasn't installed.");
  EXPECT_EQ(progress_calls, 0);
  EXPECT_FALSE(fs::exists(work() / "Orvane-1.8.0-mac.zip"));
}

TEST_F(UpdateDownload, AMismatchedDigestRemovesTheArchive) {
  EXPECT_EQ(refusal(entry("1.8.0", sha256("other")), {.opener = pushing("bytes")}),
            "The download didn't match what was published, so it wasn't installed.");
  // A mismatch deletes the file, whereas a download stopped by the cap or by its progress callback
  // leaves the partial archive behind.
  EXPECT_FALSE(fs::exists(work() / "Orvane-1.8.0-mac.zip"));
}

TEST_F(UpdateDownload, TheArchiveIsNeverWrittenThroughALink) {
  fs::create_directories(work());
  const fs::path elsewhere = fs::path(tmp_.path().toStdString()) / "elsewhere";
  // The link dangles, so an ordinary create would follow it and make the file elsewhere. The open
  // has to fail on the link itself, and the check below confirms that no target appeared.
  fs::create_symlink(elsewhere, work() / "Orvane-1.8.0-mac.zip");
  EXPECT_TRUE(refusal(entry("1.8.0", sha256("bytes")), {.opener = pushing("bytes")}).starts_with("The download didn't finish ("));
  EXPECT_FALSE(fs::exists(elsewhere));
}

TEST_F(UpdateDownload, ACancellingProgressPassesUnchangedAndLeavesNothingOpen) {
  // Not an UpdateError and not even a std::exception, so it reaches the test only if download lets
  // foreign exceptions through without wrapping them.
  struct Cancelled {};
  const std::string body(2 * PIECE_BYTES, 'z');
  // Taken before the download, so that an archive left open while the exception unwinds would show
  // as one descriptor more.
  const int before = open_descriptors();
  EXPECT_THROW(download(entry("1.8.0", sha256(body)), work(), [](auto, auto) { throw Cancelled{}; },
                        {.opener = pushing(body)}),
               Cancelled);
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(fs::file_size(work() / "Orvane-1.8.0-mac.zip"), PIECE_BYTES);  // the partial archive stays
}

TEST_F(UpdateDownload, VersionsThatAreNoPlainVersionAreRefusedBeforeAnyRequest) {
  // The version becomes part of the archive's file name, so a slash or ".." could lead out of the
  // work folder. The empty string and 65 digits cover the two ends of the length rule.
  for (const std::string& version : {std::string("../../x"), std::string("a/b"), std::string(".."), std::string(),
                                     std::string(65, '1')}) {
    int calls = 0;
    EXPECT_EQ(refusal(entry(version, sha256("b")), {.opener = pushing("b", std::nullopt, &calls)}),
              "The download didn't finish (the announced version isn't a plain version number).")
        << version;
    EXPECT_EQ(calls, 0);
  }
  // None of the refused versions got as far as creating the work folder.
  EXPECT_FALSE(fs::exists(work()));
  int calls = 0;
  // A plus sign and a word after the numbers are allowed. This download still fails later, as "b"
  // is no archive; what matters is that the opener was called once.
  refusal(entry("1.8.0+build.2", sha256("b")), {.opener = pushing("b", std::nullopt, &calls)});
  EXPECT_EQ(calls, 1);
}

TEST_F(UpdateDownload, TheHttpsOpenerOverTheGateway) {
  const std::string zip = signed_zip();
  gateway().answer("/Orvane.zip", {.body = zip});
  // No opener is passed, so this goes through the default HTTPS opener to the gateway.
  const fs::path app = download(entry("1.8.0", sha256(zip), tls_at("/Orvane.zip")), work());
  EXPECT_EQ(app.filename(), "Orvane.app");
  ASSERT_EQ(gateway().request_count(), 1u);
  EXPECT_EQ(gateway().requests()[0].header("User-Agent"), updates::user_agent());

  const std::string unfinished = "The download didn't finish (";
  gateway().answer("/missing", {.status = 404, .body = "no"});
  EXPECT_EQ(refusal(entry("1.8.0", sha256(zip), tls_at("/missing")), {}), unfinished + "HTTP Error 404).");
  // The redirect leads to the good archive at its plain-http address, so it is the change of
  // scheme that has to be refused, not the content.
  gateway().answer("/plain", {.status = 302, .headers = {{"Location", at("/Orvane.zip")}}});
  EXPECT_TRUE(refusal(entry("1.8.0", sha256(zip), tls_at("/plain")), {}).starts_with(unfinished));
  // A length that is no number and a negative one both end the download with an error, although
  // the body itself is the good archive.
  for (const char* length : {"abc", "-5"}) {
    gateway().answer("/lying", {.body = zip, .content_length = length});
    EXPECT_TRUE(refusal(entry("1.8.0", sha256(zip), tls_at("/lying")), {}).starts_with(unfinished)) << length;
  }
  // The headers arrive and then nothing more, so the one-second timeout is what ends the wait.
  gateway().answer("/stall", {.body = zip, .stall_after_headers = true});
  EXPECT_TRUE(refusal(entry("1.8.0", sha256(zip), tls_at("/stall")), {.timeout = 1.0}).starts_with(unfinished));
  EXPECT_TRUE(refusal(entry("1.8.0", sha256(zip), "https://127.0.0.1:1/x.zip"), {}).starts_with(unfinished));
  EXPECT_TRUE(refusal(entry("1.8.0", sha256(zip), at("/Orvane.zip")), {}).starts_with(unfinished));  // plain http
}

}  // namespace
}  // namespace self_update
