// One file's stream of a package, as the install worker extracts it: any bytes, handed
// over in reads of sizes the input chooses, into a destination that can refuse a write.
// zlib's one-call uncompress over the same bytes is the reference, so the block-by-block
// loop is checked against a decoding that has no blocks:
//  - every write is one output block at most, and together the writes are a prefix of
//    what the reference decodes, of a broken stream too: nothing is written that the
//    stream does not decode to;
//  - the consumed count lies within the bytes the stream handed over;
//  - a stream the reference decodes whole is extracted whole, with the same consumed
//    count, unless a write was refused; a refused write ends the extraction incomplete,
//    with nothing written after it.
//
// Input: two read sizes that reads alternate between (0: as much as asked), the number
// of the write to refuse (0: none), then the package bytes from the stream's start.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/stream_extract.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

constexpr size_t kOutputBlock = 4096;  // the extractor's output block
// Larger outputs are not compared; the inputs that reach them are few and slow.
constexpr size_t kLargestReference = size_t(1) << 20;

class ChosenReads : public installer::PackageStream {
 public:
  ChosenReads(const uint8_t* data, size_t size, const uint8_t sizes[2])
      : data_(data), size_(size), sizes_{sizes[0], sizes[1]} {}

  size_t read(uint8_t* buffer, size_t capacity) override {
    size_t n = sizes_[reads_++ % 2];
    if (n == 0 || n > capacity) n = capacity;
    if (n > size_ - handed_) n = size_ - handed_;
    std::memcpy(buffer, data_ + handed_, n);
    handed_ += n;
    return n;
  }
  size_t handed() const { return handed_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t sizes_[2];
  size_t reads_ = 0;
  size_t handed_ = 0;
};

class CheckedTarget : public installer::ExtractTarget {
 public:
  // `reference` is what the stream decodes to, or null when that is not known.
  CheckedTarget(const uint8_t* reference, size_t reference_size, unsigned refused_write)
      : reference_(reference), reference_size_(reference_size), refused_write_(refused_write) {}

  bool write(const uint8_t* data, size_t size) override {
    check(!refused_ && size > 0 && size <= kOutputBlock);
    if (++writes_ == refused_write_) {
      refused_ = true;
      return false;
    }
    if (reference_) {
      check(size <= reference_size_ - written_);
      check(std::memcmp(data, reference_ + written_, size) == 0);
    }
    written_ += size;
    return true;
  }
  size_t written() const { return written_; }
  bool refused() const { return refused_; }

 private:
  const uint8_t* reference_;
  size_t reference_size_;
  unsigned refused_write_;
  unsigned writes_ = 0;
  size_t written_ = 0;
  bool refused_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t* read_sizes = data;
  const unsigned refused_write = data[2];
  data += 3;
  size -= 3;

  static uint8_t reference[kLargestReference];
  uLongf reference_size = sizeof reference;
  uLong reference_consumed = size;
  const int decoded = uncompress2(reference, &reference_size, data, &reference_consumed);
  const bool known = decoded != Z_BUF_ERROR;
  const bool whole = decoded == Z_OK;

  ChosenReads stream(data, size, read_sizes);
  CheckedTarget target(known ? reference : nullptr, reference_size, refused_write);
  const installer::ExtractResult result = installer::extract_stream(target, stream);

  check(result.consumed <= stream.handed());
  if (target.refused()) check(!result.complete);
  if (known && !target.refused()) check(result.complete == whole);
  if (result.complete && whole) {
    check(target.written() == reference_size);
    check(result.consumed == reference_consumed);
  }
  return 0;
}
