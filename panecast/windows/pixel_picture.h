// A picture held as 32-bit pixels in memory: blue, green, red and a zero byte, rows top
// to bottom. The attendee composes the presenter's screen in one of these and keeps its
// window cache in them, so the decoder's pixel work is the same code in both builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "windows/picture.h"

namespace panecast {

class PixelPicture : public Picture {
 public:
  // Largest side a picture accepts.
  static constexpr int kMaxSide = 16384;

  PixelPicture() = default;
  PixelPicture(const PixelPicture&) = delete;
  PixelPicture& operator=(const PixelPicture&) = delete;

  // Owns width x height pixels, black when `black`, else as the memory held them. False,
  // and no pixels, for a size out of range or when memory runs out.
  bool Allocate(int width, int height, bool black = true);
  // Uses pixels owned elsewhere (a DIB section's bits), `stride` bytes a row.
  void View(uint8_t* pixels, int width, int height, size_t stride);
  void Release();

  bool has_pixels() const { return pixels_ != nullptr; }
  uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(pixels_ + size_t(y) * stride_); }
  const uint32_t* row(int y) const {
    return reinterpret_cast<const uint32_t*>(pixels_ + size_t(y) * stride_);
  }
  // `rect` cut to the picture; empty when nothing of it is inside.
  ScreenRect Clip(const ScreenRect& rect) const;
  void Fill(const ScreenRect& rect, uint32_t pixel);

  std::unique_ptr<Picture> MakeCompanion(int width, int height, bool black) const override;
  void Clear(const ScreenRect& rect) override { Fill(rect, 0); }
  void Copy(const ScreenRect& to, const Picture& from, int from_x, int from_y) override;

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> owned_;
  uint8_t* pixels_ = nullptr;
  size_t stride_ = 0;
};

}  // namespace panecast
