// Inflating one file of the package: a zlib stream read in 4096-byte blocks from the
// package's current position into a destination.
#pragma once

#include <cstddef>
#include <cstdint>

namespace installer {

// Where the compressed bytes come from. Reads may run past the end of the stream into
// the next record; the caller repositions afterwards by the consumed count.
class PackageStream {
 public:
  virtual ~PackageStream() = default;
  // Bytes read, up to `capacity`; 0 at the end or on failure.
  virtual size_t read(uint8_t* buffer, size_t capacity) = 0;
};

class ExtractTarget {
 public:
  virtual ~ExtractTarget() = default;
  virtual bool write(const uint8_t* data, size_t size) = 0;
};

struct ExtractResult {
  // The stream ended properly (its checksum held) and every output byte was written.
  bool complete = false;
  uint32_t consumed = 0;  // compressed bytes inflate took from the stream
};

// Only one extraction runs at a time: the buffers are process-wide and reused.
ExtractResult extract_stream(ExtractTarget& destination, PackageStream& stream);

}  // namespace installer
