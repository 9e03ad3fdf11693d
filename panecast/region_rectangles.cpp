#include "region_rectangles.h"

namespace panecast {

const RECT* RegionRectangles::Read(HRGN region, size_t* count) {
  *count = 0;
  if (!region) return nullptr;
  DWORD size = GetRegionData(region, 0, nullptr);
  if (size < sizeof(RGNDATAHEADER)) return nullptr;
  void* buffer = fixed_;
  if (size > sizeof(fixed_)) {
    larger_.Clear();
    buffer = larger_.Extend(size);
    if (!buffer) return nullptr;
  }
  auto* data = static_cast<RGNDATA*>(buffer);
  if (GetRegionData(region, size, data) != size) return nullptr;
  // The header's own size and count are checked against what the system said it wrote.
  if (data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.dwSize > size) return nullptr;
  size_t room = (size - data->rdh.dwSize) / sizeof(RECT);
  *count = data->rdh.nCount <= room ? data->rdh.nCount : room;
  return reinterpret_cast<const RECT*>(reinterpret_cast<const unsigned char*>(data) + data->rdh.dwSize);
}

}  // namespace panecast
