#include "presenter/tile_encoder.h"

#include <climits>

#include "packet/failure_points.h"
#include "packet/jpeg_error_trap.h"
#include "packet/tile_decoder.h"

namespace panecast {

namespace {

constexpr int kZlibLevel = 6;
constexpr int kJpegQuality = 50;

// The JPEG destination is the room the caller gave: a full room is an error (caught by
// the trap), never a write past its end.
void DestinationNoop(j_compress_ptr) {}
boolean RoomIsFull(j_compress_ptr) { return FALSE; }

// The libjpeg calls for one tile, between the error trap's setjmp and the caller's
// clean-up. Kept apart so that nothing with a destructor lives across the jump.
size_t RunJpegEncode(jpeg_compress_struct* cinfo, JpegErrorTrap* trap,
                     jpeg_destination_mgr* destination, const uint8_t* pixels, int width,
                     int height, size_t capacity) {
  if (setjmp(trap->escape)) return 0;
  jpeg_create_compress(cinfo);
  cinfo->dest = destination;
  cinfo->image_width = JDIMENSION(width);
  cinfo->image_height = JDIMENSION(height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, kJpegQuality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  // The DIB's rows as they lie in memory, bottom row first, one row per call; the reader
  // gets them back in the same order.
  size_t row_bytes = DibRowBytes(width, 24);
  for (int n = 0; n < height; ++n) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(n) * row_bytes);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return capacity - destination->free_in_buffer;
}

size_t EncodeJpeg(const uint8_t* pixels, int width, int height, uint8_t* out,
                  size_t capacity) {
  JpegErrorTrap trap;
  jpeg_compress_struct cinfo;
  cinfo.mem = nullptr;  // destroying is then safe even if creation itself fails
  cinfo.err = InstallJpegErrorTrap(&trap);
  jpeg_destination_mgr destination;
  destination.next_output_byte = out;
  destination.free_in_buffer = capacity;
  destination.init_destination = DestinationNoop;
  destination.empty_output_buffer = RoomIsFull;
  destination.term_destination = DestinationNoop;
  size_t length = RunJpegEncode(&cinfo, &trap, &destination, pixels, width, height, capacity);
  jpeg_destroy_compress(&cinfo);
  return length;
}

}  // namespace

TileCoding TileCodingFor(uint32_t mode) {
  switch (mode) {
    case kModeJpeg: return kCodingJpeg;
    case kModeZlib: return kCodingZlib;
    default: return kCodingXorZlib;
  }
}

TileCoding CursorCodingFor(uint32_t mode) {
  return mode == kModeJpeg ? kCodingJpeg : kCodingZlib;
}

int CursorDepthFor(int transmission_depth) {
  return transmission_depth == 8 ? 16 : transmission_depth;
}

TileEncoder::~TileEncoder() {
  if (deflate_ready_) deflateEnd(&deflate_);
}

size_t TileEncoder::CodedBound(TileCoding coding, int width, int height, int bits_per_pixel) {
  size_t raw = DecodedTileSize(width, height, bits_per_pixel);
  if (raw == 0 || raw > ULONG_MAX) return 0;
  switch (coding) {
    case kCodingXorZlib:
    case kCodingZlib:
      return size_t(compressBound(uLong(raw)));
    case kCodingJpeg: {
      if (bits_per_pixel != 24) return 0;
      // Whole 16 x 16 blocks at up to 6 bytes a pixel, plus headers and tables: far
      // beyond what quality 50 produces even for noise.
      uint64_t padded = uint64_t((width + 15) & ~15) * uint64_t((height + 15) & ~15);
      uint64_t bound = padded * 6 + 2048;
      return bound <= SIZE_MAX ? size_t(bound) : 0;
    }
  }
  return 0;
}

size_t TileEncoder::Encode(TileCoding coding, const uint8_t* pixels, int width, int height,
                           int bits_per_pixel, uint8_t* out, size_t capacity) {
  if (DecodedTileSize(width, height, bits_per_pixel) == 0 || !pixels || !out ||
      FailureRequested(FailurePoint::kCoding))
    return 0;
  return EncodeWithoutFailurePoint(coding, pixels, width, height, bits_per_pixel, out,
                                   capacity);
}

size_t TileEncoder::EncodeWithoutFailurePoint(TileCoding coding, const uint8_t* pixels,
                                              int width, int height, int bits_per_pixel,
                                              uint8_t* out, size_t capacity) {
  size_t raw = DecodedTileSize(width, height, bits_per_pixel);
  if (raw == 0 || !pixels || !out) return 0;
  switch (coding) {
    case kCodingXorZlib:
    case kCodingZlib:
      return Deflate(pixels, raw, out, capacity);
    case kCodingJpeg:
      if (bits_per_pixel != 24) return 0;
      return EncodeJpeg(pixels, width, height, out, capacity);
  }
  return 0;
}

size_t TileEncoder::Deflate(const uint8_t* pixels, size_t raw_size, uint8_t* out,
                            size_t capacity) {
  if (raw_size > UINT_MAX) return 0;
  if (!PrepareDeflate() || deflateReset(&deflate_) != Z_OK) return 0;
  deflate_.next_in = const_cast<Bytef*>(pixels);
  deflate_.avail_in = uInt(raw_size);
  deflate_.next_out = out;
  deflate_.avail_out = uInt(capacity < UINT_MAX ? capacity : UINT_MAX);
  if (deflate(&deflate_, Z_FINISH) != Z_STREAM_END) return 0;
  return size_t(deflate_.total_out);
}

bool TileEncoder::PrepareDeflate() {
  if (!deflate_ready_) deflate_ready_ = deflateInit(&deflate_, kZlibLevel) == Z_OK;
  return deflate_ready_;
}

bool TileEncoder::AppendTile(PacketWriter& writer, const TileHeader& header,
                             const uint8_t* pixels) {
  int depth = DepthFromCode(FormatDepthCode(header.format));
  auto coding = TileCoding(FormatCoding(header.format));
  size_t bound = CodedBound(coding, header.width, header.height, depth);
  uint8_t* room = bound ? writer.BeginTile(header, bound) : nullptr;
  if (!room) return false;
  size_t length = Encode(coding, pixels, header.width, header.height, depth, room, bound);
  if (length == 0) {
    writer.CancelTile();
    return false;
  }
  writer.EndTile(length);
  return true;
}

}  // namespace panecast
