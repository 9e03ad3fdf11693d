// Raw package and log bytes for tests, laid out by hand so that the readers are checked
// against the stored format rather than against the writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace installer_test {

class RawBytes {
 public:
  // `text` then NUL, then `filler` up to `size`: the builder of the shipped package leaves
  // whatever was in memory after the NUL.
  RawBytes& text(const std::string& value, size_t size, uint8_t filler = 0xCC) {
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), size - value.size() - 1, filler);
    return *this;
  }
  RawBytes& u32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// A header whose text fields are named after their position, e.g. "field3".
inline void append_header(RawBytes& raw, const std::string& product_name, uint32_t required_space,
                          uint8_t filler = 0xCC) {
  raw.text(product_name, 40, filler);
  for (int field = 1; field < 14; ++field) raw.text("field" + std::to_string(field), 40, filler);
  raw.text("comments", 400, filler);
  raw.u32(required_space);
}

}  // namespace installer_test
