/*
 * Feeds input piece by piece through one zlib deflate stream and collects the compressed bytes in
 * a string. gzip and gzip_zeros each make a Deflater, feed it full pieces with last false, then
 * exactly one final piece with last true, which writes the gzip trailer, and take the result.
 */
#include "gzip_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace test_backend {

namespace {

class Deflater {
 public:
  Deflater() {
    // 16 + 15: a gzip wrapper around the deflate data.
    if (deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2 failed");
    }
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void feed(std::string_view bytes, bool last) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z_.avail_in = static_cast<uInt>(bytes.size());
    unsigned char chunk[65536];
    int rc = Z_OK;
    // A completely filled chunk may mean zlib still holds output, so deflate runs again until it
    // leaves room; on the last piece it also runs until Z_STREAM_END.
    do {
      z_.next_out = chunk;
      z_.avail_out = sizeof chunk;
      rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
      out_.append(reinterpret_cast<char*>(chunk), sizeof chunk - z_.avail_out);
    } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END));
  }
  std::string take() { return std::move(out_); }

 private:
  z_stream z_{};
  std::string out_;
};

}  // namespace

std::string gzip(std::string_view text) {
  Deflater d;
  constexpr std::size_t step = 1u << 30;
  while (text.size() > step) {
    d.feed(text.substr(0, step), false);
    text.remove_prefix(step);
  }
  d.feed(text, true);
  return d.take();
}

std::string gzip_zeros(std::size_t count) {
  Deflater d;
  const std::vector<char> zeros(1u << 20, '\0');
  // For 2.5 MiB, two full blocks go in here and the remaining 524288 bytes go with Z_FINISH below.
  while (count > zeros.size()) {
    d.feed(std::string_view(zeros.data(), zeros.size()), false);
    count -= zeros.size();
  }
  d.feed(std::string_view(zeros.data(), count), true);
  return d.take();
}

}  // namespace test_backend
