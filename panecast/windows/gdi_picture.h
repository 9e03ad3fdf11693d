// A picture in a GDI device context: the presenter's reference image as the tracker sees
// it, and the cache and backup pictures made alongside it, each a memory device context
// with a bitmap compatible with the reference image.
#pragma once

#include <windows.h>

#include <memory>

#include "gdi_handles.h"
#include "windows/picture.h"

namespace panecast {

class GdiPicture : public Picture {
 public:
  // A view of the picture selected into `dc`, which stays the caller's.
  explicit GdiPicture(HDC dc) : dc_(dc) {}
  ~GdiPicture() override;
  GdiPicture(const GdiPicture&) = delete;
  GdiPicture& operator=(const GdiPicture&) = delete;

  HDC dc() const { return dc_; }

  std::unique_ptr<Picture> MakeCompanion(int width, int height, bool black) const override;
  void Clear(const ScreenRect& rect) override;
  void Copy(const ScreenRect& to, const Picture& from, int from_x, int from_y) override;

 private:
  GdiPicture() = default;

  HDC dc_ = nullptr;
  // Set when this side made the picture: its context, its bitmap, and the object the
  // bitmap replaced there, which goes back before the bitmap is deleted.
  OwnedMemoryDc owned_dc_;
  OwnedBitmap bitmap_;
  HGDIOBJ replaced_ = nullptr;
};

}  // namespace panecast
