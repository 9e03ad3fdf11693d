/*
 * Reads and writes little-endian words and fixed-size NUL-padded text fields; a cursor read that
 * fails leaves its position unchanged.
 */
#include "engine/field_cursor.h"

#include <cstring>

namespace installer {

bool FieldCursor::has_records(uint32_t count, size_t record_size) const {
  // Division, not multiplication: count × size may not fit a size_t on 32-bit hosts.
  return record_size == 0 || count <= remaining() / record_size;
}

bool FieldCursor::read_u32(uint32_t& value) {
  if (remaining() < 4) return false;
  value = load_u32(data_ + position_);
  position_ += 4;
  return true;
}

bool FieldCursor::read_text(char* text, size_t field_size) {
  // A zero-size field fails because it cannot hold the NUL the read requires.
  if (field_size == 0 || remaining() < field_size) return false;
  const uint8_t* field = data_ + position_;
  const void* nul = std::memchr(field, 0, field_size);
  if (!nul) return false;
  const size_t length = static_cast<const uint8_t*>(nul) - field;
  std::memcpy(text, field, length);
  // The rest of the buffer is zeroed: field "ab\0xy" of size 5 yields "ab\0\0\0", and the position
  // moves 5.
  std::memset(text + length, 0, field_size - length);
  position_ += field_size;
  return true;
}

void FieldWriter::write_u32(uint32_t value) {
  uint8_t bytes[4];
  store_u32(bytes, value);
  write_bytes(bytes, sizeof bytes);
}

bool FieldWriter::write_text(const char* text, size_t field_size) {
  const size_t length = strnlen(text, field_size);
  // strnlen returns field_size only when the text has no NUL in the field, which leaves no room
  // for the terminator.
  if (length >= field_size) return false;
  write_bytes(reinterpret_cast<const uint8_t*>(text), length);
  out_.insert(out_.end(), field_size - length, 0);
  return true;
}

void FieldWriter::write_bytes(const uint8_t* data, size_t size) {
  out_.insert(out_.end(), data, data + size);
}

// Low byte first: 0x01020304 is stored as 04 03 02 01, and load_u32 reverses this.
void store_u32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t load_u32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace installer
