#include "windows/gdi_picture.h"

#include <new>

namespace panecast {

GdiPicture::~GdiPicture() {
  // A bitmap still selected into a context cannot be deleted.
  if (owned_dc_ && replaced_) SelectObject(owned_dc_.get(), replaced_);
}

std::unique_ptr<Picture> GdiPicture::MakeCompanion(int width, int height, bool black) const {
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<GdiPicture> made(new (std::nothrow) GdiPicture);
  if (!made) return nullptr;
  made->owned_dc_.reset(CreateCompatibleDC(dc_));
  made->bitmap_.reset(CreateCompatibleBitmap(dc_, width, height));
  if (!made->owned_dc_ || !made->bitmap_) return nullptr;
  HGDIOBJ replaced = SelectObject(made->owned_dc_.get(), made->bitmap_.get());
  if (!replaced || replaced == HGDI_ERROR) return nullptr;
  made->replaced_ = replaced;
  made->dc_ = made->owned_dc_.get();
  made->width_ = width;
  made->height_ = height;
  // A new compatible bitmap holds whatever its memory held.
  if (black) made->Clear({0, 0, width, height});
  return made;
}

void GdiPicture::Clear(const ScreenRect& rect) {
  if (!rect.empty())
    PatBlt(dc_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, BLACKNESS);
}

void GdiPicture::Copy(const ScreenRect& to, const Picture& from, int from_x, int from_y) {
  const auto* source = dynamic_cast<const GdiPicture*>(&from);
  if (!source || to.empty()) return;
  BitBlt(dc_, to.left, to.top, to.right - to.left, to.bottom - to.top, source->dc_, from_x,
         from_y, SRCCOPY);
}

}  // namespace panecast
