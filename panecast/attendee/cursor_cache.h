// The presenter's cursor shapes seen since the last key frame, by the presenter's cursor
// identifier, so that each shape is decoded once. The cache owns the cursors.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "gdi_handles.h"

namespace panecast {

class CursorCache {
 public:
  // The cursor last added under `id`, or null.
  HCURSOR Find(uint32_t id) const;
  // Takes ownership of `cursor` and files it under `id`, ahead of any older entry with the
  // same id. Returns the cursor, or null (the cursor destroyed) when memory runs out.
  HCURSOR Add(uint32_t id, OwnedIcon cursor);
  // Destroys every cursor; the room for entries is kept for the next frames.
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  static constexpr size_t kGrowth = 10;
  struct Entry {
    uint32_t id;
    OwnedIcon cursor;
  };
  std::vector<Entry> entries_;  // oldest first: lookups run from the back
};

}  // namespace panecast
