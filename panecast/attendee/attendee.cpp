#include "attendee/attendee.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "presenter/presenter.h"

namespace panecast {

namespace {

void ResetScrollBar(HWND window, int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  SetScrollInfo(window, bar, &info, TRUE);
}

// Loads a cursor file named relative to the current directory. The name is made absolute
// first: given a bare relative name, the loader may also look beside the program.
OwnedIcon LoadCursorFromCurrentDirectory(const wchar_t* relative) {
  wchar_t path[MAX_PATH];
  size_t length = GetCurrentDirectoryW(MAX_PATH, path);
  size_t rest = wcslen(relative);
  if (length == 0 || length + 1 + rest >= MAX_PATH) return OwnedIcon();
  if (path[length - 1] != L'\\') path[length++] = L'\\';
  wmemcpy(path + length, relative, rest + 1);
  return OwnedIcon(LoadCursorFromFileW(path));
}

}  // namespace

Attendee::Attendee()
    : pointer_cursor_(LoadCursorFromCurrentDirectory(L"annotate\\int.cur")),
      pressed_pointer_cursor_(LoadCursorFromCurrentDirectory(L"annotate\\intf.cur")) {}

Attendee::~Attendee() {
  bitmap_description_.reset();
  composition_.Release();
  display_.Release();
  remote_cursor_ = nullptr;
  cursor_cache_.Clear();
  RestoreWindowProc();
  ClearWindow(display_window_);
}

void Attendee::AttachWindow(HWND window) {
  RestoreWindowProc();
  ClearWindow(display_window_);
  display_window_ = window;
  if (!window) return;
  // The property goes first: the new procedure finds the object through it.
  if (!SetPropW(window, kWindowProperty, this)) return;
  previous_proc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Attendee::DisplayWindowProc)));
  if (!previous_proc_) {
    RemovePropW(window, kWindowProperty);  // not ours to subclass (another process's)
    return;
  }
  if (frame_width_ && frame_height_) FitScrollBars();
  InvalidateRect(window, nullptr, TRUE);
}

void Attendee::RestoreWindowProc() {
  if (!previous_proc_) return;
  SetWindowLongPtrW(display_window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
  RemovePropW(display_window_, kWindowProperty);
  previous_proc_ = nullptr;
}

void Attendee::ClearWindow(HWND window) {
  if (!window || !IsWindow(window)) return;
  ResetScrollBar(window, SB_VERT);
  ResetScrollBar(window, SB_HORZ);
  InvalidateRect(window, nullptr, TRUE);
}

bool Attendee::SetOwnId(const uint8_t* id, uint32_t length) {
  // A longer id than the 512-byte area is refused: a cut id could match another attendee.
  if (!id || length == 0 || length > sizeof(own_id_)) return false;
  std::memset(own_id_, 0, sizeof(own_id_));
  std::memcpy(own_id_, id, length);
  own_id_length_ = uint16_t(length);
  return true;
}

bool Attendee::GetRemoteControlStatus(uint8_t* state, uint8_t* buffer, uint32_t* size) const {
  if (!state) return false;
  *state = rc_state_;
  if (rc_state_ != RC_CONTROL && rc_state_ != RC_POINTER) return true;
  if (!size) return false;
  if (!buffer) {
    *size = controller_id_length_;
    return true;
  }
  if (*size < controller_id_length_) {
    *size = controller_id_length_;
    return false;
  }
  std::memset(buffer, 0, *size);
  std::memcpy(buffer, controller_id_, controller_id_length_);
  *size = controller_id_length_;
  return true;
}

bool Attendee::SetRemoteControl(uint8_t state, const uint8_t* id, uint32_t length) {
  bool carries_id = state == RC_CONTROL || state == RC_POINTER;
  if (carries_id) {
    if (length > sizeof(controller_id_) || (length && !id)) return false;
    std::memset(controller_id_, 0, sizeof(controller_id_));
    if (length) std::memcpy(controller_id_, id, length);
    controller_id_length_ = uint16_t(length);
  }
  rc_state_ = state;
  return true;
}

bool Attendee::IdsMatch() const {
  return own_id_length_ == controller_id_length_ &&
         std::memcmp(own_id_, controller_id_, own_id_length_) == 0;
}

bool Attendee::controls_presenter() const { return rc_state_ == RC_CONTROL && IdsMatch(); }

bool Attendee::BeginKeyFrame(HDC reference, int width, int height) {
  composition_.Release();
  display_.Release();
  frame_width_ = frame_height_ = 0;
  remote_cursor_ = nullptr;
  cursor_cache_.Clear();

  if (!bitmap_description_) bitmap_description_.reset(new (std::nothrow) BitmapDescription);
  if (bitmap_description_) {
    std::memset(bitmap_description_.get(), 0, sizeof(BitmapDescription));
    BITMAPINFOHEADER& h = bitmap_description_->header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = BI_RGB;
  }

  bool ok = bitmap_description_ && width > 0 && height > 0 && width <= kMaxFrameSide &&
            height <= kMaxFrameSide && composition_.Create(reference, width, height) &&
            display_.Create(reference, width, height);
  if (ok) {
    frame_width_ = width;
    frame_height_ = height;
  } else {
    composition_.Release();
    display_.Release();
  }
  if (display_window_) FitScrollBars();
  return ok;
}

void Attendee::CopyCompositionToDisplay(HRGN region) {
  if (!display_.dc()) return;
  size_t count = 0;
  const RECT* r = region_rectangles_.Read(region, &count);
  for (size_t i = 0; i < count; ++i)
    BitBlt(display_.dc(), r[i].left, r[i].top, r[i].right - r[i].left, r[i].bottom - r[i].top,
           composition_.dc(), r[i].left, r[i].top, SRCCOPY);
}

void Attendee::PresentRegion(HDC window_dc, HRGN region) {
  if (!display_.dc() || !window_dc) return;
  POINT offset = ScreenOffset();
  size_t count = 0;
  const RECT* r = region_rectangles_.Read(region, &count);
  for (size_t i = 0; i < count; ++i)
    BitBlt(window_dc, r[i].left - offset.x, r[i].top - offset.y, r[i].right - r[i].left,
           r[i].bottom - r[i].top, display_.dc(), r[i].left, r[i].top, SRCCOPY);
}

}  // namespace panecast
