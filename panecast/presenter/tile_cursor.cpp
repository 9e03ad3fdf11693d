/*
 * Code reads the cursor's icon bitmaps, rejects hot spots beyond one byte, and codes the mask and,
 * if there is one, the colour bitmap. Both use the cursor depth and coding derived from the
 * transmission depth and mode. CodeBitmap reads each bitmap's pixels through the shared
 * TileContext and codes them with TileEncoder into mask_ or colour_, trimmed to the coded length.
 * The head is written only after every bitmap has been coded.
 */
#include "presenter/tile_cursor.h"

#include "gdi_handles.h"

namespace panecast {

CursorShapeCoder::Result CursorShapeCoder::Code(HCURSOR cursor, int transmission_depth,
                                                uint32_t mode, TileContext& context,
                                                TileEncoder& encoder, CursorHead* head) {
  ICONINFO info;
  if (!cursor || !GetIconInfo(cursor, &info)) return Result::kNotSendable;
  // GetIconInfo hands over new bitmaps; they go when this call ends.
  OwnedBitmap mask_bitmap(info.hbmMask);
  OwnedBitmap colour_bitmap(info.hbmColor);
  // A hot spot at x = 300 cannot go in the head's byte, and without a mask there is no shape to
  // send.
  if (info.xHotspot > 255 || info.yHotspot > 255 || !mask_bitmap) return Result::kNotSendable;

  int depth = CursorDepthFor(transmission_depth);
  TileCoding coding = CursorCodingFor(mode);
  CodedBitmap mask, colour;
  Result result = CodeBitmap(mask_bitmap.get(), depth, coding, context, encoder, mask_, &mask);
  // The colour bitmap is coded only after the mask succeeds. A monochrome cursor has none, so its
  // colour sizes stay 0 from CodedBitmap's defaults.
  if (result == Result::kCoded && colour_bitmap)
    result = CodeBitmap(colour_bitmap.get(), depth, coding, context, encoder, colour_, &colour);
  if (result != Result::kCoded) return result;

  head->flags = uint8_t(kCursorAlwaysSet | kCursorHasShape | kCursorHasMask |
                        (colour_bitmap ? kCursorHasColour : 0));
  head->hot_x = uint8_t(info.xHotspot);
  head->hot_y = uint8_t(info.yHotspot);
  head->mask_width = mask.width;
  head->mask_height = mask.height;
  head->mask_length = mask.length;
  head->colour_width = colour.width;
  head->colour_height = colour.height;
  head->colour_length = colour.length;
  head->format = FormatByte(depth, coding);
  return Result::kCoded;
}

CursorShapeCoder::Result CursorShapeCoder::CodeBitmap(HBITMAP bitmap, int depth,
                                                      TileCoding coding, TileContext& context,
                                                      TileEncoder& encoder, GrowableBuffer& out,
                                                      CodedBitmap* coded) {
  BITMAP shape;
  // Anything short of a full BITMAP means the handle could not be described.
  if (GetObjectW(bitmap, sizeof(shape), &shape) != sizeof(shape)) return Result::kNotSendable;
  if (shape.bmWidth <= 0 || shape.bmWidth > 255 || shape.bmHeight <= 0 ||
      shape.bmHeight > 255)
    return Result::kNotSendable;
  // Read unselected: GetDIBits wants a bitmap that no device context holds.
  const uint8_t* pixels = context.ReadPixels(bitmap, shape.bmWidth, shape.bmHeight, depth);
  size_t bound = TileEncoder::CodedBound(coding, shape.bmWidth, shape.bmHeight, depth);
  // A zero bound means this coding cannot take this depth. For example, tiles at 8 bits in JPEG
  // mode give cursor depth 16, and JPEG needs 24, so the shape is not sendable.
  if (!pixels || !bound) return Result::kNotSendable;
  out.Clear();
  uint8_t* room = out.Extend(bound);
  if (!room) return Result::kFailed;
  size_t length =
      encoder.Encode(coding, pixels, shape.bmWidth, shape.bmHeight, depth, room, bound);
  // Zero from the coder is a failure that a later try may not repeat, unlike a size that will
  // never fit.
  if (length == 0) return Result::kFailed;
  if (length > UINT16_MAX) return Result::kNotSendable;
  // Leaves the buffer holding exactly the coded bytes that mask() or colour() expose.
  out.Truncate(length);
  coded->width = uint8_t(shape.bmWidth);
  coded->height = uint8_t(shape.bmHeight);
  coded->length = uint16_t(length);
  return Result::kCoded;
}

}  // namespace panecast
