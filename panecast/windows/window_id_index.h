// A sorted table from window identifier to record, so that matching the windows of two
// lists (or of a list and a section) costs O(n log n) rather than O(n^2). The table is
// reused from list to list and only grows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "windows/window_list.h"

namespace panecast {

class WindowIdIndex {
 public:
  struct Slot {
    uint32_t id;
    uint32_t order;  // position of the item; the first of equal identifiers wins
    size_t ref;      // what the identifier leads to: a record offset or an item index
    bool operator<(const Slot& o) const { return id != o.id ? id < o.id : order < o.order; }
  };

  void Clear() { slots_.clear(); }
  void Add(uint32_t id, size_t ref) { slots_.push_back({id, uint32_t(slots_.size()), ref}); }
  // Indexes every record of `list` by its record offset.
  void Build(const WindowList& list) {
    Clear();
    for (const WindowRecord& r : list) Add(r.window_id, r.offset);
    Sort();
  }
  void Sort() { std::sort(slots_.begin(), slots_.end()); }

  // The first item added with `id`, or null. Valid after Sort/Build.
  const Slot* Find(uint32_t id) const {
    auto it = std::lower_bound(slots_.begin(), slots_.end(), Slot{id, 0, 0});
    return it != slots_.end() && it->id == id ? &*it : nullptr;
  }
  // Every item with `id`, in the order they were added.
  template <typename Fn>
  void ForEach(uint32_t id, Fn&& fn) const {
    for (auto it = std::lower_bound(slots_.begin(), slots_.end(), Slot{id, 0, 0});
         it != slots_.end() && it->id == id; ++it)
      fn(it->ref);
  }

 private:
  std::vector<Slot> slots_;
};

}  // namespace panecast
