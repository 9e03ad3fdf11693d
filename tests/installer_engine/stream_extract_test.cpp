/*
 * Checks extract_stream, which inflates one zlib stream from a PackageStream into an
 * ExtractTarget. It reports whether the stream ended with a good checksum and how many stream
 * bytes it used. MemoryStream and MemoryTarget replace files on both sides: the stream's public
 * position lets a test seek to a record's data, and the target can be made to fail after a byte
 * budget. Records written by write_file_record must extract one after another. Damaged input or a
 * failed write must never count as complete.
 */
#include "engine/stream_extract.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "engine/package_format.h"

namespace {

// The package stream over bytes in memory, read at its position as a file would be.
class MemoryStream : public installer::PackageStream {
 public:
  explicit MemoryStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  size_t read(uint8_t* buffer, size_t capacity) override {
    // A read takes at most what remains, so at the end it returns 0 rather than running past the
    // vector.
    const size_t count = std::min(capacity, bytes_.size() - position);
    std::copy_n(bytes_.begin() + position, count, buffer);
    position += count;
    return count;
  }
  size_t position = 0;

 private:
  // The stream holds a reference, so the vector must outlive it.
  const std::vector<uint8_t>& bytes_;
};

class MemoryTarget : public installer::ExtractTarget {
 public:
  bool write(const uint8_t* data, size_t size) override {
    // A write larger than the remaining budget fails whole and appends nothing.
    if (fail_after_bytes < size) return false;
    fail_after_bytes -= size;
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  std::vector<uint8_t> bytes;
  size_t fail_after_bytes = SIZE_MAX;
};

std::vector<uint8_t> compressed(const std::vector<uint8_t>& content) {
  std::vector<uint8_t> out(compressBound(content.size()));
  uLongf size = out.size();
  // compressBound sized the buffer for any input, so compress2 at level 9 always has room.
  EXPECT_EQ(compress2(out.data(), &size, content.data(), content.size(), 9), Z_OK);
  out.resize(size);
  return out;
}

// Pseudo-random bytes compress poorly, so the stream spans several 4096-byte reads.
std::vector<uint8_t> content(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) {
    // This is a linear congruential step. Bits 16 to 23 are taken because the low bits repeat in
    // short cycles.
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

TEST(ExtractStream, RecordsThatFollowEachOtherExtractOneByOne) {
  // Random, highly compressible, empty and three-byte contents give records of very different
  // stream sizes in a row.
  const std::vector<std::vector<uint8_t>> files = {content(10000, 1), std::vector<uint8_t>(50000, 'a'),
                                                   {}, content(3, 7)};
  std::vector<uint8_t> table;
  installer::write_file_count(files.size(), table);
  std::vector<size_t> sizes;
  for (const auto& file : files) {
    const std::vector<uint8_t> stream = compressed(file);
    sizes.push_back(stream.size());
    ASSERT_TRUE(installer::write_file_record("name", stream, table));
  }

  MemoryStream stream(table);
  // This skips the 4-byte file count written first.
  stream.position = 4;
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t record = stream.position;
    // Each record has 104 bytes before its compressed stream.
    const size_t data = record + 104;
    stream.position = data;
    MemoryTarget target;
    const installer::ExtractResult result = extract_stream(target, stream);
    EXPECT_TRUE(result.complete) << "file " << i;
    // consumed must equal the stream's own size even when a 4096-byte read pulls in bytes of the
    // next record.
    EXPECT_EQ(result.consumed, sizes[i]) << "file " << i;
    EXPECT_EQ(target.bytes, files[i]) << "file " << i;
    stream.position = data + sizes[i];  // back to the record's end, as the worker does
  }
  // After the last record the position lands exactly at the table's end.
  EXPECT_EQ(stream.position, table.size());
}

TEST(ExtractStream, DamagedStreamsAreNotComplete) {
  const std::vector<uint8_t> original = content(9000, 3);
  const std::vector<uint8_t> good = compressed(original);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  ASSERT_GT(good.size(), 8u);
  std::vector<uint8_t> bad_checksum = good;
  // Flipping the last byte damages only the 4-byte Adler-32 trailer.
  bad_checksum[good.size() - 1] ^= 1;
  std::vector<uint8_t> bad_header = good;
  // A first byte of 0 names no valid zlib compression method.
  bad_header[0] = 0x00;
  const Case cases[] = {
      {"checksum differs, although every byte was consumed", bad_checksum},
      {"stream cut in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"stream without its checksum", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"not a zlib header", bad_header},
      {"nothing at all", {}},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.bytes);
    MemoryTarget target;
    EXPECT_FALSE(extract_stream(target, stream).complete) << c.what;
  }
}

TEST(ExtractStream, AFailedWriteIsNotComplete) {
  const std::vector<uint8_t> stream_bytes = compressed(content(20000, 5));
  MemoryStream stream(stream_bytes);
  MemoryTarget target;
  // The target refuses any write that would take it past 8192 bytes, while the content is 20000
  // bytes.
  target.fail_after_bytes = 8192;
  const installer::ExtractResult result = extract_stream(target, stream);
  EXPECT_FALSE(result.complete);
  // Whatever was accepted stays within the budget, because a refused write adds nothing.
  EXPECT_LE(target.bytes.size(), 8192u);
}

}  // namespace
