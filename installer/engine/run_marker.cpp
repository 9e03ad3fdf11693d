#include "engine/run_marker.h"

#include "engine/field_cursor.h"

namespace installer {

MarkerSearch find_run_marker(const uint8_t* image, size_t length, uint32_t marker) {
  MarkerSearch search;
  // The word after the marker (package_offset) must be inside the image too.
  for (size_t offset = 0; length >= 8 && offset <= length - 8; offset += 4) {
    if (load_u32(image + offset) != marker) continue;
    if (search.occurrences++ == 0) search.first_offset = offset;
  }
  return search;
}

}  // namespace installer
