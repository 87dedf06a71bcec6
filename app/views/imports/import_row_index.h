// Every item an import column holds, by section and key, built into a row or not yet: a lookup
// builds the pages up to the item, membership and counting never build.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class ImportColumn;
class ItemRow;
enum class Section;

class RowIndex {
 public:
  using Key = std::pair<Section, std::string>;

  explicit RowIndex(ImportColumn& column) : column_(column) {}

  // The item's row, building pages up to it; orvane_core::KeyError for an item not held.
  ItemRow* row(const Key& key) const;
  bool contains(const Key& key) const;
  std::size_t size() const;
  // Sections in order, items in their order.
  std::vector<Key> keys() const;
  // Every item's row, in the order of keys(): builds them all.
  std::vector<ItemRow*> values() const;

 private:
  ImportColumn& column_;
};
