#include "engine/stream_extract.h"

#include <zlib.h>

namespace installer {
namespace {

constexpr size_t kBlockBytes = 4096;
uint8_t input_block[kBlockBytes];
uint8_t output_block[kBlockBytes];

// Owns one inflate state for the length of a file.
class Inflater {
 public:
  Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// Hands the filled part of the output block to the destination and empties the block.
bool drain(z_stream& z, ExtractTarget& destination) {
  const size_t produced = kBlockBytes - z.avail_out;
  z.next_out = output_block;
  z.avail_out = kBlockBytes;
  return produced == 0 || destination.write(output_block, produced);
}

}  // namespace

ExtractResult extract_stream(ExtractTarget& destination, PackageStream& stream) {
  ExtractResult result;
  Inflater inflater;
  if (!inflater.ready()) return result;
  z_stream& z = inflater.stream();
  z.next_out = output_block;
  z.avail_out = kBlockBytes;

  int status = Z_OK;
  bool written = true;
  while (status == Z_OK && written) {
    if (z.avail_in == 0) {
      const size_t got = stream.read(input_block, kBlockBytes);
      if (got == 0) break;
      z.next_in = input_block;
      z.avail_in = static_cast<uInt>(got);
    }
    status = inflate(&z, Z_NO_FLUSH);
    written = drain(z, destination);
  }
  // Output still held back by inflate when the input ran out.
  while (status == Z_OK && written) {
    status = inflate(&z, Z_FINISH);
    const bool produced = z.avail_out != kBlockBytes;
    written = drain(z, destination);
    if (!produced) break;
  }
  result.complete = status == Z_STREAM_END && written;
  result.consumed = static_cast<uint32_t>(z.total_in);
  return result;
}

}  // namespace installer
