/*
 * Holds owned cursors in a vector, newest last, searched from the back so a repeated id finds its
 * latest cursor.
 */
#include "attendee/cursor_cache.h"

#include <new>
#include <utility>

namespace panecast {

HCURSOR CursorCache::Find(uint32_t id) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->id == id) return it->cursor.get();
  return nullptr;
}

HCURSOR CursorCache::Add(uint32_t id, OwnedIcon cursor) {
  if (!cursor) return nullptr;
  // Growing by hand lets an allocation failure be caught here, so push_back below needs no new
  // memory.
  if (entries_.size() == entries_.capacity()) {
    try {
      entries_.reserve(entries_.size() + kGrowth);
    } catch (const std::bad_alloc&) {
      return nullptr;  // `cursor` is destroyed on the way out
    }
  }
  entries_.push_back(Entry{id, std::move(cursor)});
  return entries_.back().cursor.get();
}

}  // namespace panecast
