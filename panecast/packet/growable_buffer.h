// A byte buffer that only grows, in fixed steps, and is reused from packet to packet:
// once it has reached the size a stream needs, building further packets allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "packet/failure_points.h"

namespace panecast {

class GrowableBuffer {
 public:
  explicit GrowableBuffer(size_t step = size_t(1) << 20) : step_(step) {}
  ~GrowableBuffer() { std::free(data_); }
  GrowableBuffer(const GrowableBuffer&) = delete;
  GrowableBuffer& operator=(const GrowableBuffer&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  void Clear() { size_ = 0; }

  // Makes room for `extra` more bytes after size(); false when memory is exhausted.
  bool Reserve(size_t extra) {
    if (FailureRequested(FailurePoint::kRoom)) return false;
    if (extra <= capacity_ - size_) return true;
    if (extra > SIZE_MAX - size_ - step_) return false;
    size_t wanted = size_ + extra;
    size_t rounded = (wanted + step_ - 1) / step_ * step_;
    void* grown = std::realloc(data_, rounded);
    if (!grown) return false;
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = rounded;
    return true;
  }
  // Appends n uninitialised bytes and returns where they start, or null.
  uint8_t* Extend(size_t n) {
    if (!Reserve(n)) return nullptr;
    uint8_t* p = data_ + size_;
    size_ += n;
    return p;
  }
  bool Append(const void* src, size_t n) {
    uint8_t* p = Extend(n);
    if (!p) return false;
    if (n) std::memcpy(p, src, n);
    return true;
  }
  // Drops bytes past new_size (new_size <= size()).
  void Truncate(size_t new_size) {
    if (new_size < size_) size_ = new_size;
  }

 private:
  size_t step_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace panecast
