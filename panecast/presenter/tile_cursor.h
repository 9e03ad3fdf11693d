// Reads a cursor's shape for the cursor section: its hot spot and its mask and colour
// bitmaps, read at the cursor depth and coded whole (never as differences).
#pragma once

#include <windows.h>

#include <cstdint>

#include "packet/growable_buffer.h"
#include "packet/packet_layout.h"
#include "presenter/tile_context.h"
#include "presenter/tile_encoder.h"

namespace panecast {

class CursorShapeCoder {
 public:
  CursorShapeCoder() = default;
  CursorShapeCoder(const CursorShapeCoder&) = delete;
  CursorShapeCoder& operator=(const CursorShapeCoder&) = delete;

  enum class Result {
    kCoded,
    // The cursor's icon information or bitmaps cannot be read, or a bitmap or its coded
    // data does not fit the head's one-byte sizes and two-byte lengths: the presenter
    // sends no shape rather than a wrong one. This stays so for as long as the cursor does.
    kNotSendable,
    // Memory or the coder failed: the next try may succeed.
    kFailed,
  };

  // kCoded fills the shape part of `head` (flags, hot spot, bitmap sizes and data
  // lengths, format byte); mask() and colour() then hold the coded bitmaps until the next
  // call. Otherwise `head` is untouched.
  Result Code(HCURSOR cursor, int transmission_depth, uint32_t mode, TileContext& context,
              TileEncoder& encoder, CursorHead* head);

  const uint8_t* mask() const { return mask_.data(); }
  const uint8_t* colour() const { return colour_.data(); }

 private:
  struct CodedBitmap {
    uint8_t width = 0;
    uint8_t height = 0;
    uint16_t length = 0;
  };
  Result CodeBitmap(HBITMAP bitmap, int depth, TileCoding coding, TileContext& context,
                    TileEncoder& encoder, GrowableBuffer& out, CodedBitmap* coded);

  GrowableBuffer mask_{4096};
  GrowableBuffer colour_{4096};
};

}  // namespace panecast
