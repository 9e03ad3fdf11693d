// The two packet sections that carry window lists and cache instructions between the
// presenter's and the attendee's window trackers: writing them from a list, and reading
// them back into a list (layouts in packet/packet_layout.h). Both sides keep their lookup
// tables and scratch space from packet to packet, so steady-state packets allocate nothing,
// and matching windows costs O(n log n) even for a hostile section.
#pragma once

#include <cstdint>
#include <vector>

#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "windows/window_id_index.h"
#include "windows/window_list.h"

namespace panecast {

class WindowSectionWriter {
 public:
  // Writes the window-list section of `current`. `previous` is the list the attendees
  // hold (null on a key frame): a window gets a region record when `previous` has no
  // window with its identifier, or when its left, top, width, height or shape differs
  // from that one; the others keep the size and shape the attendees already have.
  void WriteWindowList(const WindowList& current, const WindowList* previous,
                       PacketWriter& writer);

  // Writes one window-cache entry for every record of `list` whose cache action is not 0;
  // writes no section when there is none.
  void WriteWindowCache(const WindowList& list, PacketWriter& writer);

 private:
  bool NeedsRegionRecord(const WindowRecord& r, const WindowList* previous) const;

  WindowIdIndex previous_index_;
  std::vector<ShapeRect> rects_;
};

class WindowSectionReader {
 public:
  // Rebuilds the attendee's current list from a window-list section into `out`, which
  // must be another list than `previous`. Sizes and shapes come from the section's region
  // records, or else from the window with the same identifier in `previous` (the list the
  // attendee held). A region record that reaches past the section ends the region records
  // there. A window whose size is known from neither is kept at size 0 with no shape, so
  // it covers nothing until a region record for it arrives. False, with `out` untouched,
  // when the section's window entries do not fit in it.
  bool Rebuild(const SectionSpan& section, const WindowList* previous, WindowList* out);

  // Sets the cache action of every record of `list` from a window-cache section, 0 for
  // windows it does not name. Entries with an action other than 1 or 2 are ignored. False
  // (all actions 0) for a section whose entries do not fit in it.
  bool ApplyCacheSection(const SectionSpan& section, WindowList* list);

 private:
  std::vector<RegionRecordFields> regions_;
  WindowIdIndex region_index_;
  WindowIdIndex list_index_;
  std::vector<ScreenRect> rects_;
};

}  // namespace panecast
