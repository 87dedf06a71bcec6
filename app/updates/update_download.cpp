/*
 * Turns a feed entry into a verified bundle on disk. download() hands its Receiver to the opener;
 * with open_https, libcurl calls on_header and on_body, which share one CurlState and pass the
 * final status and the body on to the receiver. finish() must run before the digest is read, since
 * it flushes the last piece, closes the file and raises a kept failure. Then come the digest
 * check, the archive check, unpacking, the tree check and verification; a throw at one step keeps
 * the later ones from running.
 */
#include "updates/update_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/http/http_handle.h"
#include "system/paths.h"
#include "updates/update_archive.h"
#include "updates/versions.h"

namespace self_update {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void unfinished(const std::string& why) { throw UpdateError("The download didn't finish (" + why + ")."); }

// The body's receiver: the archive opens at the first body byte (never through a link, 0600);
// pieces are written, hashed, counted, then reported. It never throws: a failure is kept and
// ends the transfer, and download() raises it once the file is closed.
class Receiver : public Transfer {
 public:
  // `progress` is held by reference, so it must outlive the receiver; in download() it is the
  // caller's argument.
  Receiver(fs::path archive, const Progress& progress) : archive_(std::move(archive)), progress_(progress) {
    piece_.reserve(PIECE_BYTES);
    digest_.reset(EVP_MD_CTX_new());
    if (!digest_ || EVP_DigestInit_ex(digest_.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
  }
  ~Receiver() override { close(); }

  void head(long status, const std::optional<std::string>& content_length) override {
    status_ = status;
    total_ = 0;
    // from_chars leaves total_ at 0 when the text is no number or doesn't fit 64 bits, so progress
    // sees the same total as without a Content-Length.
    if (content_length) std::from_chars(content_length->data(), content_length->data() + content_length->size(), total_);
  }

  bool body(const char* data, std::size_t size) override {
    if (failure_) return false;
    // An error answer's page never reaches the disk. No failure is kept here, so finish() raises
    // nothing and download() reports the status instead.
    if (status_ < 200 || status_ > 299) return false;
    try {
      if (fd_ < 0 && size > 0) open_archive();
      while (size > 0) {
        // Chunks are cut at piece borders: with 262000 bytes waiting, a chunk of 1000 gives 144 to
        // fill the piece, which is flushed, and the other 856 start the next one.
        const std::size_t take = std::min(size, PIECE_BYTES - piece_.size());
        piece_.append(data, take);
        data += take;
        size -= take;
        if (piece_.size() == PIECE_BYTES) flush();
      }
      return true;
    } catch (...) {
      // An exception must not unwind through libcurl's C frames. Stored here, it keeps its type
      // until finish() rethrows it.
      failure_ = std::current_exception();
      return false;
    }
  }

  // The last piece, then the file closed; the first failure raised.
  void finish() {
    if (!failure_ && !piece_.empty()) {
      try {
        flush();
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    close();
    if (failure_) std::rethrow_exception(failure_);
  }

  long status() const { return status_; }
  bool failed() const { return static_cast<bool>(failure_); }
  // Ends the digest context, so call it once and after finish(): bytes still waiting in piece_
  // would be missing from the result.
  std::string digest_hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest_.get(), md, &length);
    static const char* hex = "0123456789abcdef";
    std::string text;
    // High half first: byte 163 gives 163 >> 4 = 10, "a", then 163 & 15 = 3, "3". SHA-256's 32
    // bytes become 64 lower-case digits.
    for (unsigned int i = 0; i < length; ++i) text += {hex[md[i] >> 4], hex[md[i] & 15]};
    return text;
  }

 private:
  void open_archive() {
    // O_TRUNC empties an archive left by an earlier attempt; O_NOFOLLOW makes the open fail when
    // the name itself is a link.
    fd_ = ::open(archive_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) unfinished(std::strerror(errno));
  }
  void flush() {
    // write() may take only part of the piece, so the loop goes on from `at`. An interrupted call
    // is repeated; a result of 0 sets no errno and is reported as EIO.
    for (std::size_t at = 0; at < piece_.size();) {
      const ssize_t wrote = ::write(fd_, piece_.data() + at, piece_.size() - at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) unfinished(std::strerror(wrote < 0 ? errno : EIO));
      at += static_cast<std::size_t>(wrote);
    }
    EVP_DigestUpdate(digest_.get(), piece_.data(), piece_.size());
    done_ += piece_.size();
    piece_.clear();
    // Counts what really arrived, whatever Content-Length said. The check follows the write, so
    // the file can pass the cap by one piece at most.
    if (done_ > MAX_DOWNLOAD_BYTES) throw UpdateError("The download was much larger than a Orvane update, so it was stopped.");
    if (progress_) progress_(done_, total_);
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    // finish() and the destructor both come here; the reset keeps the second call from closing a
    // descriptor number that may be in use again.
    fd_ = -1;
  }

  struct FreeDigest {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  fs::path archive_;
  const Progress& progress_;
  std::unique_ptr<EVP_MD_CTX, FreeDigest> digest_;
  std::string piece_;
  int fd_ = -1;
  long status_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  std::exception_ptr failure_;
};

// What the two C callbacks share through their user pointer. It lives on open_https's stack, which
// outlasts perform().
struct CurlState {
  Transfer* transfer;
  CURL* curl;
  bool headed = false;
  bool ended = false;  // the transfer asked to stop
  std::optional<std::string> content_length;
  long status = 0;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& s = *static_cast<CurlState*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // Each answer of a redirect chain begins with its own status line. Without the reset, a
    // redirect's length of 154 would pass for the total of a final answer that names none.
    s.content_length.reset();
    const auto space = line.find(' ');
    if (space != std::string_view::npos) std::from_chars(line.data() + space + 1, line.data() + line.size(), s.status);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos &&
                                                cloud::http::same_name(line.substr(0, colon), "content-length")) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    s.content_length = std::string(value);
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& s = *static_cast<CurlState*>(user);
  // libcurl doesn't deliver the bodies of redirects it follows, so the first chunk belongs to the
  // final answer and its headers are complete by now.
  if (!s.headed) {
    s.headed = true;
    s.transfer->head(s.status, s.content_length);
  }
  if (!s.transfer->body(data, size * count)) {
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error; the flag
    // tells open_https that the stop was asked for.
    s.ended = true;
    return 0;
  }
  return size * count;
}

}  // namespace

void open_https(const std::string& url, double timeout, Transfer& transfer) {
  std::optional<cloud::http::Handle> handle;
  try {
    handle.emplace(url, cloud::http::HandleOptions{.protocols = "https", .redirects = 5, .timeout = timeout});
  } catch (const std::exception& e) {
    unfinished(e.what());
  }
  CURL* c = handle->get();
  CurlState state{&transfer, c};
  curl_easy_setopt(c, CURLOPT_USERAGENT, updates::user_agent().c_str());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(PIECE_BYTES));
  const CURLcode code = handle->perform();
  // Tested before `code`, which holds libcurl's write error after such a stop and would hide the
  // real reason.
  if (state.ended) return;  // the receiver keeps why
  if (code != CURLE_OK) unfinished(handle->why(code));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // An answer without a body never reached on_body. Without this call the receiver's status would
  // stay 0, and an empty 404 would be reported as "HTTP Error 0".
  if (!state.headed) transfer.head(status, state.content_length);
}

fs::path download(const updates::UpdateInfo& info, const fs::path& workdir, const Progress& progress,
                  const DownloadOptions& options) {
  // The version names the archive: one that is no plain version could lead it out of workdir.
  if (!plain_version(info.version())) unfinished("the announced version isn't a plain version number");
  paths::make_private_dirs(workdir);
  const fs::path archive = workdir / archive_name(info.version());
  std::string digest;
  {
    Receiver receiver(archive, progress);
    try {
      options.opener(info.mac_zip_url(), options.timeout, receiver);
    } catch (const UpdateError&) {
      // A failure the receiver kept is raised here in place of the opener's error; without one,
      // the opener's error goes on.
      receiver.finish();
      throw;
    }
    receiver.finish();
    if (receiver.status() < 200 || receiver.status() > 299) unfinished("HTTP Error " + std::to_string(receiver.status()));
    digest = receiver.digest_hex();
  }
  std::string wanted = info.mac_zip_sha256();
  // The feed may spell the digest in capitals, while digest_hex() writes lower case.
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (digest != wanted) {
    std::error_code ignored;
    fs::remove(archive, ignored);
    throw UpdateError("The download didn't match what was published, so it wasn't installed.");
  }
  const fs::path unpacked = workdir / "unpacked";
  std::error_code ignored;
  // Files left from an earlier attempt would otherwise mix with the new bundle and be checked as
  // part of it.
  fs::remove_all(unpacked, ignored);
  check_archive(archive);
  if (options.run({ditto_program(), "-x", "-k", archive.string(), unpacked.string()}) != 0)
    throw UpdateError("The update couldn't be unpacked.");
  check_tree(unpacked);
  const fs::path app = find_bundle(unpacked);
  verify(app, info.version(), options.run);
  return app;
}

}  // namespace self_update
