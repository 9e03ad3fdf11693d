// Little-endian field access and a bounded reading cursor.
//
// Every multi-byte field the library reads from or writes to a packet or command goes
// through these helpers, so that byte order is handled in one place and no read can
// pass the end of the buffer it was given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panecast {

inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int16_t LoadI16(const uint8_t* p) { return int16_t(LoadU16(p)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline uint16_t ByteSwap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Reads fields front to back from [data, data + size). A read that would pass the end
// fails, leaves the cursor where it was and marks the cursor failed; later reads fail too,
// so a parser may read a whole record and check `ok()` once.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t offset() const { return pos_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  bool ok() const { return ok_; }
  const uint8_t* here() const { return data_ + pos_; }

  bool Has(size_t n) const { return ok_ && n <= size_ - pos_; }

  uint8_t U8() { return Has(1) ? data_[pos_++] : Fail(); }
  uint16_t U16() { return Has(2) ? Advance(2, LoadU16(data_ + pos_)) : Fail(); }
  int16_t I16() { return int16_t(U16()); }
  uint32_t U32() { return Has(4) ? Advance(4, LoadU32(data_ + pos_)) : Fail(); }

  // Returns a pointer to the next n bytes and steps over them, or null when fewer remain.
  const uint8_t* Bytes(size_t n) {
    if (!Has(n)) {
      Fail();
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool Skip(size_t n) {
    if (!Has(n)) return Fail(), false;
    pos_ += n;
    return true;
  }

 private:
  template <typename T>
  T Advance(size_t n, T v) {
    pos_ += n;
    return v;
  }
  uint8_t Fail() {
    ok_ = false;
    return 0;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace panecast
