#include "packet/tile_decoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>

#include "packet/jpeg_error_trap.h"
#include "packet/packet_layout.h"

namespace panecast {

namespace {

// The JPEG source reads the tile's bytes where they lie in the packet. Running out of
// data suspends the decompressor, which the decoder treats as a damaged stream.
void SourceNoop(j_decompress_ptr) {}
boolean NoMoreData(j_decompress_ptr) { return FALSE; }
void SkipWithinData(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  size_t skip = size_t(count) < src->bytes_in_buffer ? size_t(count) : src->bytes_in_buffer;
  src->next_input_byte += skip;
  src->bytes_in_buffer -= skip;
}

// The libjpeg calls for one tile, between the error trap's setjmp and the caller's
// clean-up. Kept apart so that nothing with a destructor lives across the jump.
TileDecodeResult RunJpegDecode(jpeg_decompress_struct* cinfo, JpegErrorTrap* trap,
                               jpeg_source_mgr* source, int width, int height, size_t row_bytes,
                               uint8_t* out) {
  if (setjmp(trap->escape)) return TileDecodeResult::kCorruptData;
  jpeg_create_decompress(cinfo);
  cinfo->src = source;
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return TileDecodeResult::kCorruptData;
  // Only a colour image of exactly the tile's size fits the tile's rows; checked before
  // the decompressor sizes its buffers from the stream's own figures.
  if (cinfo->image_width != JDIMENSION(width) || cinfo->image_height != JDIMENSION(height) ||
      cinfo->out_color_space != JCS_RGB)
    return TileDecodeResult::kCorruptData;
  if (!jpeg_start_decompress(cinfo) || cinfo->output_components != 3)
    return TileDecodeResult::kCorruptData;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = out + size_t(cinfo->output_scanline) * row_bytes;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return TileDecodeResult::kCorruptData;
  }
  if (!jpeg_finish_decompress(cinfo)) return TileDecodeResult::kCorruptData;
  // Damaged entropy data only warns and yields a smeared picture: refuse it as well.
  if (trap->manager.num_warnings != 0) return TileDecodeResult::kCorruptData;
  return TileDecodeResult::kOk;
}

TileDecodeResult DecodeJpeg(const uint8_t* data, size_t length, int width, int height,
                            int bits_per_pixel, uint8_t* out) {
  if (bits_per_pixel != 24) return TileDecodeResult::kBadGeometry;  // JPEG tiles are 24-bit
  JpegErrorTrap trap;
  jpeg_decompress_struct cinfo;
  cinfo.mem = nullptr;  // destroying is then safe even if creation itself fails
  cinfo.err = InstallJpegErrorTrap(&trap);
  jpeg_source_mgr source;
  source.next_input_byte = data;
  source.bytes_in_buffer = length;
  source.init_source = SourceNoop;
  source.fill_input_buffer = NoMoreData;
  source.skip_input_data = SkipWithinData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = SourceNoop;
  TileDecodeResult result = RunJpegDecode(&cinfo, &trap, &source, width, height,
                                          DibRowBytes(width, bits_per_pixel), out);
  jpeg_destroy_decompress(&cinfo);
  return result;
}

}  // namespace

size_t DecodedTileSize(int width, int height, int bits_per_pixel) {
  if (width <= 0 || height <= 0 || DepthCode(bits_per_pixel) == 0) return 0;
  uint64_t size = uint64_t(DibRowBytes(width, bits_per_pixel)) * uint64_t(height);
  return size <= SIZE_MAX ? size_t(size) : 0;
}

TileDecoder::~TileDecoder() {
  if (inflater_) libdeflate_free_decompressor(inflater_);
}

TileDecodeResult TileDecoder::Decode(uint8_t coding, const uint8_t* data, size_t length,
                                     int width, int height, int bits_per_pixel, uint8_t* out,
                                     size_t out_size) {
  size_t expected = DecodedTileSize(width, height, bits_per_pixel);
  if (expected == 0 || out_size != expected || !out) return TileDecodeResult::kBadGeometry;
  if (!data && length) return TileDecodeResult::kCorruptData;
  switch (coding) {
    case kCodingXorZlib:
    case kCodingZlib:
      return Inflate(data, length, out, out_size);
    case kCodingJpeg:
      return DecodeJpeg(data, length, width, height, bits_per_pixel, out);
    default:
      return TileDecodeResult::kUnknownCoding;
  }
}

TileDecodeResult TileDecoder::Inflate(const uint8_t* data, size_t length, uint8_t* out,
                                      size_t out_size) {
  if (!inflater_ && !(inflater_ = libdeflate_alloc_decompressor()))
    return TileDecodeResult::kCorruptData;
  // The inflater takes the last few dozen bytes of its input in a loop that copies a
  // byte at a time, where the rest goes a word at a time. A difference tile's stream is
  // often no longer than that, with long runs of unchanged pixels in it: inflated from a
  // copy with zeros after it, the whole stream goes the fast way. The zeros are never
  // part of a tile: the stream must end before them.
  constexpr size_t kRoomAfter = 64;
  stream_.Clear();
  if (length > SIZE_MAX - kRoomAfter || !stream_.Extend(length + kRoomAfter))
    return TileDecodeResult::kCorruptData;
  if (length) std::memcpy(stream_.data(), data, length);
  std::memset(stream_.data() + length, 0, kRoomAfter);
  // Without a count of bytes made, a stream that ends before the tile is full is
  // SHORT_OUTPUT and one that would go past it INSUFFICIENT_SPACE: success means exactly
  // the tile. The stream must also end where the tile's data ends.
  size_t used = 0;
  if (libdeflate_zlib_decompress_ex(inflater_, stream_.data(), stream_.size(), out, out_size,
                                    &used, nullptr) != LIBDEFLATE_SUCCESS ||
      used != length)
    return TileDecodeResult::kCorruptData;
  return TileDecodeResult::kOk;
}

}  // namespace panecast
