/*
 * Converts window lists to and from packet sections. The writer sends an entry for every window,
 * and a region record only for windows whose geometry differs from the attendee's previous list,
 * found through a sorted index of that list. The reader first collects all region records, then
 * rebuilds the list entry by entry. Each window takes its size and shape from its region record,
 * or else from the previous list. Cache sections carry one action byte per window; they are
 * written from the nonzero actions and applied to every record with a matching identifier.
 */
#include "windows/window_sections.h"

#include <cstring>

#include "packet/packet_layout.h"

namespace panecast {

bool WindowSectionWriter::NeedsRegionRecord(const WindowRecord& r,
                                            const WindowList* previous) const {
  // previous_index_ must already hold this same previous list; WriteWindowList builds it before
  // calling this.
  const WindowIdIndex::Slot* slot = previous ? previous_index_.Find(r.window_id) : nullptr;
  WindowRecord s;
  if (!slot || !previous->RecordAt(slot->ref, &s)) return true;
  // The rectangles are compared too: a shape that changes within the same rectangle
  // count would otherwise leave the attendees with the old shape until a key frame.
  return r.left != s.left || r.top != s.top || r.width != s.width || r.height != s.height ||
         r.shape_count != s.shape_count || std::memcmp(r.shape, s.shape, r.shape_bytes) != 0;
}

void WindowSectionWriter::WriteWindowList(const WindowList& current, const WindowList* previous,
                                          PacketWriter& writer) {
  // The index is built once per packet, before any NeedsRegionRecord call reads it.
  if (previous) previous_index_.Build(*previous);
  writer.BeginWindowList(current.foreground());
  for (const WindowRecord& r : current)
    writer.AddWindowEntry(r.window_id, r.process_match != 0, r.show_state, int16_t(r.left),
                          int16_t(r.top));
  // A second pass, so every region record follows all of the window entries in the section.
  for (const WindowRecord& r : current) {
    if (!NeedsRegionRecord(r, previous)) continue;
    if (r.shape_count > UINT16_MAX) {
      // The record's 16-bit count cannot tell this shape: fail the packet rather than
      // send a shape the attendees would read differently.
      writer.AddRegionRecord(r.window_id, 0, 0, nullptr, 1);
      return;
    }
    // rects_ is reused from window to window and from packet to packet, so it grows only when a
    // larger shape arrives.
    rects_.resize(r.shape_count);
    for (uint32_t i = 0; i < r.shape_count; ++i) {
      const ScreenRect s = r.ShapeRectAt(i);
      rects_[i] = {int16_t(s.left), int16_t(s.top), int16_t(s.right), int16_t(s.bottom)};
    }
    writer.AddRegionRecord(r.window_id, uint16_t(r.width), uint16_t(r.height), rects_.data(),
                           uint16_t(r.shape_count));
  }
}

void WindowSectionWriter::WriteWindowCache(const WindowList& list, PacketWriter& writer) {
  for (const WindowRecord& r : list)
    if (r.cache_action != 0) writer.AddCacheEntry(r.window_id, r.cache_action);
}

bool WindowSectionReader::Rebuild(const SectionSpan& section, const WindowList* previous,
                                  WindowList* out) {
  // out must differ from previous: out is cleared at the start of the rebuild, which would destroy
  // the list that sizes are copied from.
  if (!section || out == previous) return false;
  WindowListReader entries(section);
  if (!entries.ok()) return false;

  // A second reader gathers all region records first, so each entry finds its record wherever that
  // record lies in the section.
  WindowListReader region_reader(section);
  regions_.clear();
  region_index_.Clear();
  RegionRecordFields region;
  while (region_reader.NextRegion(&region)) {
    // ref is the index in regions_. When an identifier repeats, Find returns the record added
    // first.
    region_index_.Add(region.window, regions_.size());
    regions_.push_back(region);
  }
  region_index_.Sort();
  // list_index_ maps identifiers to record offsets in previous, or stays empty, so held below is
  // found only when previous is not null.
  if (previous)
    list_index_.Build(*previous);
  else
    list_index_.Clear();

  // out is cleared only after entries.ok() has passed, so a section that fails that check leaves
  // out untouched.
  out->Clear(entries.foreground());
  WindowEntryFields e;
  while (entries.NextEntry(&e)) {
    WindowRecord r;
    r.window_id = e.window;
    r.process_match = e.process_match ? kProcessMatch : 0;
    r.show_state = e.show_state;
    r.left = e.left;
    r.top = e.top;
    // rects_ is cleared for each window. A window found in neither source keeps width and height 0
    // and no rectangles.
    rects_.clear();
    WindowRecord s;
    if (const WindowIdIndex::Slot* slot = region_index_.Find(e.window)) {
      const RegionRecordFields& rr = regions_[slot->ref];
      r.width = rr.width;
      r.height = rr.height;
      for (uint16_t i = 0; i < rr.rect_count; ++i) {
        const ShapeRect q = ShapeRectAt(rr.rects, i);
        rects_.push_back({q.left, q.top, q.right, q.bottom});
      }
    } else if (const WindowIdIndex::Slot* held = list_index_.Find(e.window);
               held && previous->RecordAt(held->ref, &s)) {
      r.width = s.width;
      r.height = s.height;
      for (uint32_t i = 0; i < s.shape_count; ++i) rects_.push_back(s.ShapeRectAt(i));
    }
    if (!out->Append(r, rects_.data(), uint32_t(rects_.size()))) {
      // After a failed append, out is left as an empty list rather than a partial one.
      out->Clear(0);
      return false;
    }
  }
  return true;
}

bool WindowSectionReader::ApplyCacheSection(const SectionSpan& section, WindowList* list) {
  // All actions are cleared first, so windows the section does not name, and a missing or
  // malformed section, end with action 0.
  list->ClearCacheActions();
  if (!section) return false;
  CacheEntryReader reader(section);
  if (!reader.ok()) return false;
  list_index_.Build(*list);
  uint32_t window;
  uint8_t action;
  while (reader.Next(&window, &action)) {
    // Other action values are skipped.
    if (action != kCacheWholeVisible && action != kCacheChangedPart) continue;
    // ForEach visits every record with this identifier, so duplicate windows all receive the
    // action.
    list_index_.ForEach(window, [&](size_t offset) {
      WindowRecord r;
      if (list->RecordAt(offset, &r)) list->SetCacheAction(r, action);
    });
  }
  return true;
}

}  // namespace panecast
