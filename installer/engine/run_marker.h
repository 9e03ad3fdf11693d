// Finding the StubConfig words in a program image. Only 4-byte-aligned words are
// compared, so the same bytes inside an instruction operand are never taken for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace installer {

struct MarkerSearch {
  size_t occurrences = 0;  // aligned words equal to the marker with a word after them
  size_t first_offset = 0;
};

MarkerSearch find_run_marker(const uint8_t* image, size_t length, uint32_t marker);

}  // namespace installer
