// Little-endian fields of the setup program's files: a reading cursor that knows where
// its bytes end, and a writer that appends to a reused buffer. Every read that would pass
// the end fails and leaves the cursor where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace installer {

class FieldCursor {
 public:
  FieldCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return position_; }
  size_t remaining() const { return size_ - position_; }
  // True when `count` records of `record_size` bytes are still there.
  bool has_records(uint32_t count, size_t record_size) const;

  bool read_u32(uint32_t& value);
  // Copies a fixed-size text field up to its NUL; the bytes after the NUL are ignored.
  // A field with no NUL does not fit its buffer and fails the read.
  template <size_t N>
  bool read_text(char (&text)[N]) { return read_text(text, N); }
  bool read_text(char* text, size_t field_size);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

class FieldWriter {
 public:
  explicit FieldWriter(std::vector<uint8_t>& out) : out_(out) {}

  void write_u32(uint32_t value);
  // Writes `text` NUL-padded to `field_size`; false when it does not fit with its NUL.
  bool write_text(const char* text, size_t field_size);
  void write_bytes(const uint8_t* data, size_t size);

 private:
  std::vector<uint8_t>& out_;
};

void store_u32(uint8_t* at, uint32_t value);
uint32_t load_u32(const uint8_t* at);

}  // namespace installer
