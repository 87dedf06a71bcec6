// The zipped bundle fetched for the in-place update: streamed to the work folder in pieces,
// each written, hashed and counted against the cap before progress hears of it; then checked
// against the feed's digest, its entries checked, unpacked, walked again, and its bundle
// verified. Blocks; runs on the install worker's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "updates/self_update.h"
#include "updates/update_info.h"

namespace self_update {

// The body goes to disk, the digest and the count in pieces of exactly this many bytes (the
// last one shorter).
inline constexpr std::size_t PIECE_BYTES = 262144;

// What the network hands over, pushed: the final answer's status and Content-Length text (none
// without one), then its body in chunks of any size. body() answers false once the transfer
// should end.
class Transfer {
 public:
  virtual ~Transfer() = default;
  virtual void head(long status, const std::optional<std::string>& content_length) = 0;
  virtual bool body(const char* data, std::size_t size) = 0;
};
// Fetches `url` into `transfer`; a failure to fetch is UpdateError "The download didn't finish
// (<why>).". `timeout` bounds the connect and each silence, not the whole transfer.
using Opener = std::function<void(const std::string& url, double timeout, Transfer& transfer)>;
// HTTPS only, redirects too (at most five), with the shared trust list and updates' User-Agent.
void open_https(const std::string& url, double timeout, Transfer& transfer);

using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct DownloadOptions {
  double timeout = 60.0;
  Opener opener = open_https;
  Runner run = run_program;
};

// The new bundle inside `workdir` (made 0700 when missing), or UpdateError; whatever `progress`
// raises passes unchanged, once the archive is closed.
std::filesystem::path download(const updates::UpdateInfo& info, const std::filesystem::path& workdir,
                               const Progress& progress = {}, const DownloadOptions& options = {});

}  // namespace self_update
