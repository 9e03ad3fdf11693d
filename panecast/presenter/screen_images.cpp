/*
 * Takes the screen device context, learns its size and pixel format from a probe bitmap, and
 * builds two DIB sections in that format: a full-screen reference image and a one-row image, each
 * selected into its own memory DC. LoadSegment copies a span of one screen row into the row image,
 * and NextDifference then compares that span with the same row of the reference image. SetUp calls
 * Release first and again on every failure, so a failed SetUp leaves no objects held.
 */
#include "presenter/screen_images.h"

#include <cstring>

#include "packet/packet_layout.h"

namespace panecast {

namespace {

// Learns the screen's format from a bitmap compatible with it. GetDIBits fills the
// header on the first call and the colour masks (or table) on the second.
bool ReadScreenFormat(HDC screen, int width, int height, ScreenFormat* format) {
  OwnedBitmap probe(CreateCompatibleBitmap(screen, width, height));
  if (!probe) return false;
  std::memset(format, 0, sizeof(*format));
  format->header.biSize = sizeof(BITMAPINFOHEADER);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(format);
  if (!GetDIBits(screen, probe.get(), 0, height, nullptr, info, DIB_RGB_COLORS)) return false;
  if (!GetDIBits(screen, probe.get(), 0, height, nullptr, info, DIB_RGB_COLORS)) return false;
  format->header.biHeight = height;  // bottom-up
  format->header.biSizeImage = 0;
  // Only whole-byte depths pass, because NextDifference takes bytes per pixel as biBitCount / 8; a
  // 4-bit screen would give 0.
  return format->header.biBitCount == 8 || format->header.biBitCount == 16 ||
         format->header.biBitCount == 24 || format->header.biBitCount == 32;
}

bool CreateImage(HDC screen, const ScreenFormat& format, int height, OwnedMemoryDc* dc,
                 OwnedBitmap* bitmap, HGDIOBJ* old, uint8_t** bits) {
  ScreenFormat f = format;
  f.header.biHeight = height;
  void* pixels = nullptr;
  bitmap->reset(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&f), DIB_RGB_COLORS,
                                 &pixels, nullptr, 0));
  dc->reset(CreateCompatibleDC(screen));
  if (!*bitmap || !*dc || !pixels) return false;
  // Clears every padded row. For example, width 1366 at 24 bits gives rows of 4100 bytes, not
  // 4098.
  std::memset(pixels, 0, DibRowBytes(f.header.biWidth, f.header.biBitCount) * size_t(height));
  *old = SelectObject(dc->get(), bitmap->get());
  *bits = static_cast<uint8_t*>(pixels);
  return true;
}

}  // namespace

// Nulling the old-object handles and bits makes a second call do nothing beyond the resets.
void ScreenImages::Release() {
  // Deselect before the bitmaps are deleted with their owners.
  if (reference_old_) SelectObject(reference_dc_.get(), reference_old_);
  if (row_old_) SelectObject(row_dc_.get(), row_old_);
  reference_old_ = row_old_ = nullptr;
  reference_dc_.reset();
  reference_.reset();
  row_dc_.reset();
  row_.reset();
  reference_bits_ = row_bits_ = nullptr;
  if (screen_) ReleaseDC(nullptr, screen_);
  screen_ = nullptr;
  width_ = height_ = 0;
}

bool ScreenImages::SetUp() {
  Release();
  screen_ = GetDC(nullptr);
  if (!screen_) return false;
  width_ = GetDeviceCaps(screen_, HORZRES);
  height_ = GetDeviceCaps(screen_, VERTRES);
  if (width_ <= 0 || height_ <= 0 || !ReadScreenFormat(screen_, width_, height_, &format_)) {
    Release();
    return false;
  }
  stride_ = DibRowBytes(width_, format_.header.biBitCount);
  if (!CreateImage(screen_, format_, height_, &reference_dc_, &reference_, &reference_old_,
                   &reference_bits_) ||
      !CreateImage(screen_, format_, 1, &row_dc_, &row_, &row_old_, &row_bits_)) {
    Release();
    return false;
  }
  return true;
}

bool ScreenImages::LoadSegment(int y, int left, int right) {
  if (y < 0 || y >= height_ || left < 0 || right > width_ || left >= right) return false;
  if (!BitBlt(row_dc_.get(), left, 0, right - left, 1, screen_, left, y, SRCCOPY)) return false;
  // GDI may batch the BitBlt; flushing makes sure the pixels are in the DIB before row_bits_ is
  // read directly.
  GdiFlush();
  return true;
}

int ScreenImages::NextDifference(int y, int from, int right) const {
  if (y < 0 || y >= height_ || from < 0 || right > width_ || from >= right) return -1;
  const size_t bytes = size_t(format_.header.biBitCount) / 8;
  const uint8_t* now = row_bits_ + size_t(from) * bytes;
  // The image is bottom-up, so screen row y is stored row height - 1 - y. For example, with height
  // 768, y = 0 is stored row 767.
  const uint8_t* before = reference_bits_ + size_t(height_ - 1 - y) * stride_ + size_t(from) * bytes;
  const size_t span = size_t(right - from) * bytes;
  if (std::memcmp(now, before, span) == 0) return -1;
  for (size_t i = 0; i < span; ++i)
    if (now[i] != before[i]) return from + int(i / bytes);
  return -1;
}

}  // namespace panecast
