// Reads a GDI region's rectangles (top to bottom, then left to right). Lists of up to
// 512 bytes use a fixed buffer; longer ones a buffer that only grows, so steady-state
// updates allocate nothing.
#pragma once

#include <windows.h>

#include <cstddef>

#include "packet/growable_buffer.h"

namespace panecast {

class RegionRectangles {
 public:
  // The rectangles of `region`, valid until the next Read; `*count` is 0 for an empty
  // or unreadable region.
  const RECT* Read(HRGN region, size_t* count);

 private:
  alignas(RGNDATA) unsigned char fixed_[sizeof(RGNDATAHEADER) + 512];
  GrowableBuffer larger_{4096};
};

}  // namespace panecast
