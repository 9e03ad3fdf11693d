/*
 * Makes a memory DC compatible with the screen, and asks GetDIBits, with a 1 x 1 probe selected,
 * for a description at the transmission depth. This fills the colour entries of info_, which at
 * depth 8 are copied into palette_bgr_. ReadPixels and ReadPixelsInto share dc_ and info_, and
 * rewrite the header through DescribeTile before each GetDIBits. A header left by one call
 * therefore never describes the next, but the two reads cannot run at the same time.
 */
#include "presenter/tile_context.h"

#include <cstring>

#include "packet/tile_decoder.h"

namespace panecast {

bool TileContext::SetUp(HDC screen, int transmission_depth) {
  dc_.reset(CreateCompatibleDC(screen));
  std::memset(&info_, 0, sizeof(info_));
  // Cleared before the DC check, so a failed SetUp leaves a zero palette rather than the previous
  // period's.
  std::memset(palette_bgr_, 0, sizeof(palette_bgr_));
  if (!dc_) return false;
  // A 1 x 1 bitmap in the screen's format tells GetDIBits which colour table to use for
  // 8-bit reads of this screen; every 8-bit tile of the period indexes that table.
  OwnedBitmap probe(CreateCompatibleBitmap(screen, 1, 1));
  if (!probe) return false;
  {
    SelectedObject selected(dc_.get(), probe.get());
    DescribeTile(1, 1, transmission_depth);
    if (!GetDIBits(dc_.get(), probe.get(), 0, 1, nullptr,
                   reinterpret_cast<BITMAPINFO*>(&info_), DIB_RGB_COLORS))
      return false;
  }
  if (transmission_depth == 8) {
    for (size_t i = 0; i < kPaletteEntries; ++i) {
      // RGBQUAD is blue, green, red, reserved; dropping the fourth byte turns 256 entries into 768
      // bytes.
      palette_bgr_[3 * i] = info_.colours[i].rgbBlue;
      palette_bgr_[3 * i + 1] = info_.colours[i].rgbGreen;
      palette_bgr_[3 * i + 2] = info_.colours[i].rgbRed;
    }
  }
  return true;
}

void TileContext::DescribeTile(int width, int height, int bits_per_pixel) {
  BITMAPINFOHEADER& h = info_.header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;  // positive: bottom-up rows
  h.biPlanes = 1;
  h.biBitCount = WORD(bits_per_pixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(DecodedTileSize(width, height, bits_per_pixel));
}

const uint8_t* TileContext::ReadPixels(HBITMAP bitmap, int width, int height,
                                       int bits_per_pixel) {
  size_t size = DecodedTileSize(width, height, bits_per_pixel);
  // biSizeImage, set by DescribeTile, is a DWORD, so larger images are refused before any read.
  if (!dc_ || !bitmap || size == 0 || size > MAXDWORD) return nullptr;
  pixels_.Clear();
  uint8_t* pixels = pixels_.Extend(size);
  return pixels && ReadPixelsInto(bitmap, width, height, bits_per_pixel, pixels) ? pixels
                                                                                 : nullptr;
}

bool TileContext::ReadPixelsInto(HBITMAP bitmap, int width, int height, int bits_per_pixel,
                                 uint8_t* out) {
  size_t size = DecodedTileSize(width, height, bits_per_pixel);
  if (!dc_ || !bitmap || !out || size == 0 || size > MAXDWORD) return false;
  DescribeTile(width, height, bits_per_pixel);
  int rows = GetDIBits(dc_.get(), bitmap, 0, UINT(height), out,
                       reinterpret_cast<BITMAPINFO*>(&info_), DIB_RGB_COLORS);
  // GetDIBits returns the rows copied, so a partial read counts as failure.
  return rows == height;
}

}  // namespace panecast
