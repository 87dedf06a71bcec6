#include "cloud/http/http.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include "cloud/http/answer_json.h"
#include "cloud/cloud_error.h"
#include "cloud/http/http_handle.h"
#include "system/diagnostics.h"
#include "system/identity.h"

namespace cloud::http {

namespace {

constexpr const char* TOO_BIG = "The server sent more than expected";
constexpr const char* UNEXPECTED = "The server sent something unexpected";
constexpr std::size_t INFLATE_STEP = 65536;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

bool is_token(std::string_view text) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.find(c) != std::string_view::npos;
  });
}

// Sets `name` to `value`, in the place of an entry of the same name when there is one.
void put(HeaderList& headers, const std::string& name, const std::string& value) {
  for (auto& entry : headers) {
    if (same_name(entry.first, name)) {
      entry = {name, value};
      return;
    }
  }
  headers.emplace_back(name, value);
}

bool is_gzip(const HeaderList& headers) { return lowered(header_value(headers, "Content-Encoding")) == "gzip"; }

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.cloud");
  return logger;
}

// What unpacking a whole gzip body to at most `limit` bytes gives: its bytes, or the refusal
// of a stream that is not gzip or unpacks past the limit.
std::string unpacked_within(const Gunzip& unpacker, std::string out, std::size_t limit) {
  if (unpacker.state() == Gunzip::State::Bad) throw CloudError(UNEXPECTED, 502);
  if (out.size() > limit) throw CloudError(TOO_BIG, 502);
  return out;
}

// Counts a 2xx body's array items as its pieces arrive, unpacked first when it is gzip; the
// unpacked text is kept, so the body is unpacked once.
class ItemWatch {
 public:
  ItemWatch(std::size_t most, std::size_t max_bytes) : most_(most), max_bytes_(max_bytes) {}

  // False once the items pass the count.
  bool take(const Answer& head, std::string_view piece) {
    if (!unpacker_ && !raw_) {
      if (is_gzip(head.headers)) {
        unpacker_.emplace();
      } else {
        raw_ = true;
      }
    }
    if (raw_) {
      count_.feed(piece);
    } else if (text_.size() <= max_bytes_ && unpacker_->state() == Gunzip::State::Open) {
      // A stream that will not unpack, or unpacks past the cap, is refused once it is in.
      const std::size_t before = text_.size();
      unpacker_->feed(piece, text_, max_bytes_ + 1 - before);
      count_.feed(std::string_view(text_).substr(before));
    }
    return count_.items() <= most_;
  }

  // The whole body unpacked as _gunzip unpacks it, when it came as gzip; none otherwise.
  std::optional<std::string> unpacked() {
    if (!unpacker_) return std::nullopt;
    return unpacked_within(*unpacker_, std::move(text_), max_bytes_);
  }

 private:
  std::size_t most_;
  std::size_t max_bytes_;
  bool raw_ = false;
  std::optional<Gunzip> unpacker_;
  std::string text_;  // what the gzip body unpacked to so far
  answer_json::ItemCount count_;
};

}  // namespace

const std::string& user_agent() {
  static const std::string agent = "Orvane/" + std::string(identity::VERSION);
  return agent;
}

struct Gunzip::Stream {
  z_stream z{};
};

Gunzip::Gunzip() : z_(std::make_unique<Stream>()) {
  // 16 + 15: the gzip wrapper only, neither a bare zlib stream nor raw deflate data.
  if (inflateInit2(&z_->z, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
}

Gunzip::~Gunzip() { inflateEnd(&z_->z); }

Gunzip::State Gunzip::feed(std::string_view in, std::string& out, std::size_t room) {
  if (!in.empty()) fed_ = true;
  z_stream& z = z_->z;
  const std::size_t ceiling = room > SIZE_MAX - out.size() ? SIZE_MAX : out.size() + room;
  while (state_ == State::Open && out.size() < ceiling) {
    if (z.avail_in == 0 && !in.empty()) {
      const std::size_t take = std::min<std::size_t>(in.size(), UINT_MAX);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      z.avail_in = static_cast<uInt>(take);
      in.remove_prefix(take);
    }
    const std::size_t step = std::min({ceiling - out.size(), std::max(INFLATE_STEP, out.size()), std::size_t{UINT_MAX}});
    make_room(out, step, ceiling);
    const std::size_t before = out.size();
    out.resize(before + step);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    z.avail_out = static_cast<uInt>(step);
    const int rc = inflate(&z, Z_NO_FLUSH);
    out.resize(before + step - z.avail_out);
    if (rc == Z_STREAM_END) {
      state_ = State::Ended;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      state_ = State::Bad;
    } else if (z.avail_in == 0 && in.empty() && z.avail_out > 0) {
      // All input taken and room left over: inflate holds nothing more.
      break;
    }
  }
  // Nothing of this piece is kept for the next call: its pointers must not outlive it.
  z.next_in = nullptr;
  z.avail_in = 0;
  return state_;
}

std::string _gunzip(std::string_view raw, std::size_t limit) {
  Gunzip unpacker;
  std::string out;
  const std::size_t room = limit == SIZE_MAX ? limit : limit + 1;
  unpacker.feed(raw, out, room);
  return unpacked_within(unpacker, std::move(out), limit);
}

std::string _message(std::string_view raw, const std::string& fallback) {
  const auto value = answer_json::try_decode(raw);
  if (!value || !value->is_object()) return fallback;
  for (const char* key : {"error_description", "msg", "message", "error"}) {
    const auto found = value->find(key);
    if (found == value->end() || !answer_json::truthy(*found)) continue;
    // A lone surrogate the reader kept would make the strict writer throw.
    return found->is_string() ? found->get<std::string>()
                              : found->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  return fallback;
}

nlohmann::ordered_json request_json(std::string_view method, const std::string& url, const JsonCall& call) {
  if (!is_token(method)) throw std::invalid_argument("not an HTTP method: " + std::string(method));
  const bool has_body = !call.body.is_null();
  const std::string payload = has_body ? call.body.dump() : std::string();

  HeaderList headers = {{"Accept", "application/json"}, {"Accept-Encoding", "gzip"}, {"User-Agent", user_agent()}};
  for (const auto& [name, value] : call.headers) {
    if (!is_token(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      throw std::invalid_argument("a header the client cannot send: " + name);
    }
    put(headers, name, value);
  }
  if (has_body) put(headers, "Content-Type", "application/json");
  const bool has_content_type =
      std::any_of(headers.begin(), headers.end(), [](const auto& h) { return same_name(h.first, "Content-Type"); });

  HandleOptions options;
  options.timeout = call.timeout;
  options.stop = call.stop;
  options.deadline = call.deadline;
  Handle handle(url, options);
  CURL* curl = handle.get();

  Slist list;
  // "Name;" is curl's form for a header sent with an empty value ("Name:" would remove it).
  for (const auto& [name, value] : headers) append(list, value.empty() ? name + ";" : name + ": " + value);
  // No waiting for "100 Continue" before a body.
  append(list, "Expect:");
  const std::string verb(method);
  const bool sends_length = has_body || verb == "POST" || verb == "PUT" || verb == "PATCH";
  // curl would label a body it sends as a form.
  if (sends_length && !has_content_type) append(list, "Content-Type:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
  if (sends_length) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.data());
  }
  if (verb == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);

  std::optional<ItemWatch> items;
  BodyWatch watch;
  if (call.max_items) {
    items.emplace(*call.max_items, call.max_bytes);
    watch = [&items](const Answer& head, std::string_view piece) { return items->take(head, piece); };
  }
  Answer answer = read_capped(handle, call.max_bytes, watch);
  if (answer.stopped) {
    log().warning("refused an answer of more than " + std::to_string(*call.max_items) + " items from " +
                  handle.origin());
    throw CloudError(TOO_BIG, 502);
  }
  if (answer.status >= 200 && answer.status <= 299) {
    if (call.response_headers != nullptr) {
      for (const auto& [name, value] : answer.headers) (*call.response_headers)[lowered(name)] = value;
    }
    if (is_gzip(answer.headers)) {
      std::optional<std::string> unpacked = items ? items->unpacked() : std::nullopt;
      answer.body = unpacked ? std::move(*unpacked) : _gunzip(answer.body, call.max_bytes);
    }
    return answer_json::decode(answer.body);
  }
  std::string detail = std::move(answer.body);
  if (is_gzip(answer.headers)) {
    try {
      detail = _gunzip(detail, ERROR_BODY_BYTES);
    } catch (const CloudError&) {
      detail.clear();
    }
  }
  throw CloudError(_message(detail, "Server said " + std::to_string(answer.status)), static_cast<int>(answer.status));
}

}  // namespace cloud::http
