// A task listing's rows put in the listing's order after they were written in the table's order:
// the rows' keys, the written parts and the joins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// A written row and where the listing's order puts it: the stored completed, sort_order and
// created_at as SQLite orders them, then the row id, which breaks ties as an index on the
// three would. Only rows whose keys hold their common types are keyed (an integer flag and
// place, a text or NULL creation time); any other row sends the listing to SQLite's own sorter.
struct ListingEntry {
  std::int64_t completed = 0, sort_order = 0, rowid = 0;
  std::uint32_t created_at = 0, created_size = 0;  // into the key texts
  bool created_null = false;
  bool open = false;             // written among the open rows, else among the later ones
  std::size_t at = 0, size = 0;  // into the rows of its part
};

// Whether the rows, as read, are already in the listing's order within each flag: then the open
// rows, followed by the done ones, are the listing.
bool listing_parts_in_order(const std::vector<ListingEntry>& entries, const std::string& keys);
// Puts the entries in the listing's order.
void listing_put_in_order(std::vector<ListingEntry>& entries, const std::string& keys);

// The keys of a listing's rows, in buffers kept on the thread for its next listing while they
// are small: a listing read often costs no fresh pages.
class ListingKeys {
 public:
  std::string keys;
  std::vector<ListingEntry> entries;

  ListingKeys();
  ListingKeys(const ListingKeys&) = delete;
  ListingKeys& operator=(const ListingKeys&) = delete;
  ~ListingKeys();
};

// A listing's rows as written: the open ones straight into the answer after its "[", the
// others into a second text, each part's rows separated by commas. When each part is in order
// the answer is finished with one append, instead of every row being copied into place. Both
// texts come from the text pool and go back to it.
class ListingParts {
 public:
  // Each part has room for `expected_bytes` (at least a megabyte) before it grows.
  explicit ListingParts(std::size_t expected_bytes = 0);
  ListingParts(const ListingParts&) = delete;
  ListingParts& operator=(const ListingParts&) = delete;
  ~ListingParts();

  // Where a row goes: its text is to be appended to the part answered.
  std::string& start_row(bool open);
  // The parts as they stand, as one text.
  std::string finish();
  // The rows in the entries' order, as one text.
  std::string join(std::vector<ListingEntry>& entries);

 private:
  std::string answer_, later_;
};

}  // namespace orvane
