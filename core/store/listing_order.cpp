#include "core/store/listing_order.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/base/text_pool.h"

namespace orvane {

namespace {

bool listing_before(const ListingEntry& a, const ListingEntry& b, const std::string& keys) {
  if (a.completed != b.completed) return a.completed < b.completed;
  if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
  if (a.created_null != b.created_null) return a.created_null;
  if (!a.created_null) {
    // BINARY collation: bytes compared unsigned, then the shorter first.
    const int c = std::string_view(keys.data() + a.created_at, a.created_size)
                      .compare(std::string_view(keys.data() + b.created_at, b.created_size));
    if (c != 0) return c < 0;
  }
  return a.rowid < b.rowid;
}

bool has_two_flags(const std::vector<ListingEntry>& entries) {
  return std::all_of(entries.begin(), entries.end(),
                     [](const ListingEntry& e) { return e.completed == 0 || e.completed == 1; });
}

// Enough room that a listing's text is seldom grown, and large enough to come from the pool.
constexpr std::size_t kListingFirstBytes = std::size_t{1} << 20;

// The buffers kept for the next listing: those of some twenty thousand rows. A large library's
// whole listing is read seldom (the window keeps its own between changes); kept, its buffers
// would stay beside that for as long as the thread lives.
constexpr std::size_t kKeptMaxBytes = std::size_t{1} << 20;

struct SpareKeys {
  std::string keys;
  std::vector<ListingEntry> entries;
};

SpareKeys& spare_keys() {
  thread_local SpareKeys kept;
  return kept;
}

}  // namespace

// A list's places mostly grow with its rows, so this is the common case of a library of one list.
bool listing_parts_in_order(const std::vector<ListingEntry>& entries, const std::string& keys) {
  if (!has_two_flags(entries)) return false;
  const ListingEntry* last[2] = {nullptr, nullptr};
  for (const ListingEntry& e : entries) {
    const ListingEntry*& before = last[e.completed];
    if (before && !listing_before(*before, e, keys)) return false;
    before = &e;
  }
  return true;
}

// Flags are almost always 0 or 1: split by the flag, keeping the order read (in which the row
// ids grow), each part is often in order already and is sorted only when it is not. The order
// is total, so the result is the one a single sort gives.
void listing_put_in_order(std::vector<ListingEntry>& entries, const std::string& keys) {
  const auto before = [&](const ListingEntry& a, const ListingEntry& b) { return listing_before(a, b, keys); };
  if (!has_two_flags(entries)) {
    std::sort(entries.begin(), entries.end(), before);
    return;
  }
  const auto done = std::stable_partition(entries.begin(), entries.end(),
                                          [](const ListingEntry& e) { return e.completed == 0; });
  for (const auto& [first, last] : {std::pair(entries.begin(), done), std::pair(done, entries.end())})
    if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
}

ListingKeys::ListingKeys() {
  SpareKeys& spare = spare_keys();
  keys.swap(spare.keys);
  entries.swap(spare.entries);
  keys.clear();
  entries.clear();
}

ListingKeys::~ListingKeys() {
  SpareKeys& spare = spare_keys();
  if (keys.capacity() <= kKeptMaxBytes) spare.keys.swap(keys);
  if (entries.capacity() * sizeof(ListingEntry) <= kKeptMaxBytes) spare.entries.swap(entries);
}

ListingParts::ListingParts(std::size_t expected_bytes)
    : answer_(text_pool_take(std::max(kListingFirstBytes, expected_bytes))),
      later_(text_pool_take(std::max(kListingFirstBytes, expected_bytes))) {
  answer_ += '[';
}

ListingParts::~ListingParts() {
  text_pool_give(std::move(answer_));
  text_pool_give(std::move(later_));
}

std::string& ListingParts::start_row(bool open) {
  std::string& part = open ? answer_ : later_;
  if (part.size() > (open ? 1u : 0u)) part += ',';
  return part;
}

std::string ListingParts::finish() {
  if (!later_.empty()) {
    if (answer_.size() > 1) answer_ += ',';
    answer_ += later_;
  }
  answer_ += ']';
  return std::move(answer_);
}

// The open rows move behind the others first, so that the answer's own buffer can take the
// joined rows without a third one.
std::string ListingParts::join(std::vector<ListingEntry>& entries) {
  const std::size_t open_from = later_.size();
  later_.append(answer_, 1);
  std::size_t bytes = 2 + entries.size();
  for (ListingEntry& e : entries) {
    bytes += e.size;
    if (e.open) e.at += open_from - 1;
  }
  answer_.clear();
  answer_.reserve(bytes);
  answer_ += '[';
  for (const auto& e : entries) {
    if (answer_.size() > 1) answer_ += ',';
    answer_.append(later_, e.at, e.size);
  }
  answer_ += ']';
  return std::move(answer_);
}

}  // namespace orvane
