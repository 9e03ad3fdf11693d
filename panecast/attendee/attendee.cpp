/*
 * Implements the attendee's GDI side. It subclasses the client's window, rebuilds the two frame
 * surfaces at each key frame, turns the presenter's cursor bitmaps into cached cursors, and copies
 * each decoded update from the composition surface to the display surface and onto the window.
 * BeginKeyFrame prepares the surfaces and the bitmap description that AddCursor and Show rely on.
 * remote_cursor_ is only ever taken from cursor_cache_, and it is cleared wherever the cache is
 * emptied.
 */
#include "attendee/attendee.h"

#include <cstring>
#include <cwchar>
#include <new>


namespace panecast {

namespace {

// A zero range and page without SIF_DISABLENOSCROLL removes the bar, so the window keeps no stale
// scroll position.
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
  // When the buffer is too small, the call returns the needed size, which is larger than MAX_PATH,
  // and the check below rejects it.
  size_t length = GetCurrentDirectoryW(MAX_PATH, path);
  size_t rest = wcslen(relative);
  // Room is kept for a separator and the terminator: for a 240-character directory, 240 + 1 + 16 =
  // 257 is below 260, so "annotate\int.cur" fits.
  if (length == 0 || length + 1 + rest >= MAX_PATH) return OwnedIcon();
  if (path[length - 1] != L'\\') path[length++] = L'\\';
  // Copying rest + 1 characters brings the terminator along.
  wmemcpy(path + length, relative, rest + 1);
  return OwnedIcon(LoadCursorFromFileW(path));
}

}  // namespace

Attendee::Attendee()
    : unshared_brush_(CreateSolidBrush(kUnsharedColour)),
      hidden_brush_(CreateHatchBrush(HS_DIAGCROSS, kHiddenHatchColour)),
      decoder_([] { return uint32_t(GetTickCount()); }),
      pointer_cursor_(LoadCursorFromCurrentDirectory(L"annotate\\int.cur")),
      pressed_pointer_cursor_(LoadCursorFromCurrentDirectory(L"annotate\\intf.cur")) {}

Attendee::~Attendee() {
  bitmap_description_.reset();
  composition_.Release();
  display_.Release();
  remote_cursor_ = nullptr;
  cursor_cache_.Clear();
  // The procedure is restored before ClearWindow, so the repaint it triggers goes to the window's
  // own procedure and not to an object that is being destroyed.
  RestoreWindowProc();
  ClearWindow(display_window_);
}

void Attendee::AttachWindow(HWND window) {
  // Both calls work on the old display_window_, so they must run before it is replaced.
  RestoreWindowProc();
  ClearWindow(display_window_);
  display_window_ = window;
  if (!window) return;
  // The property goes first: the new procedure finds the object through it.
  if (!SetPropW(window, kWindowProperty, this)) return;
  previous_proc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Attendee::DisplayWindowProc)));
  // SetWindowLongPtrW returns the old procedure, or zero on failure; in that case the property is
  // removed so no pointer to this object stays on the window.
  if (!previous_proc_) {
    RemovePropW(window, kWindowProperty);  // not ours to subclass (another process's)
    return;
  }
  // The scroll bars are fitted only once a frame size exists; before a key frame the window just
  // repaints.
  if (frame_width_ && frame_height_) FitScrollBars();
  InvalidateRect(window, nullptr, TRUE);
}

void Attendee::RestoreWindowProc() {
  // There is nothing to undo after a null or failed attach.
  if (!previous_proc_) return;
  SetWindowLongPtrW(display_window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
  RemovePropW(display_window_, kWindowProperty);
  previous_proc_ = nullptr;
}

void Attendee::ClearWindow(HWND window) {
  // IsWindow skips a window the client has already destroyed.
  if (!window || !IsWindow(window)) return;
  ResetScrollBar(window, SB_VERT);
  ResetScrollBar(window, SB_HORZ);
  InvalidateRect(window, nullptr, TRUE);
}

// Works as a size query. With a null buffer, *size gets the id length and the call succeeds. With
// a short buffer, *size gets the needed length and the call fails. For example, with an id of 12
// bytes: *size 8 returns false and sets *size to 12, while *size 32 zeroes all 32 bytes, copies 12
// and sets *size to 12.
bool Attendee::GetRemoteControlStatus(uint8_t* state, uint8_t* buffer, uint32_t* size) const {
  if (!state) return false;
  *state = grant_.state();
  // Other states carry no controller id, so buffer and size are left untouched.
  if (*state != RC_CONTROL && *state != RC_POINTER) return true;
  if (!size) return false;
  const uint16_t length = grant_.controller_id_length();
  if (!buffer) {
    *size = length;
    return true;
  }
  if (*size < length) {
    *size = length;
    return false;
  }
  std::memset(buffer, 0, *size);
  std::memcpy(buffer, grant_.controller_id(), length);
  *size = length;
  return true;
}

PixelPicture* Attendee::BeginKeyFrame(int width, int height) {
  remote_cursor_ = nullptr;
  cursor_cache_.Clear();
  // Surfaces of the same size are kept: new ones would come as fresh pages, each a
  // fault to fill on first touch, where the decoder sets every pixel anyway.
  const bool same_size = composition_.pixels() && display_.pixels() &&
                         width == frame_width_ && height == frame_height_;
  if (!same_size) {
    composition_.Release();
    display_.Release();
    // The sizes stay zero until creation succeeds, so a failure below leaves no frame.
    frame_width_ = frame_height_ = 0;
  }

  // The description is allocated once and without throwing; if that fails, ok is false and the key
  // frame fails.
  if (!bitmap_description_) bitmap_description_.reset(new (std::nothrow) BitmapDescription);
  if (bitmap_description_) {
    // It is reset at every key frame because AddCursor overwrites the bit count, the sizes and the
    // palette.
    std::memset(bitmap_description_.get(), 0, sizeof(BitmapDescription));
    BITMAPINFOHEADER& h = bitmap_description_->header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = BI_RGB;
  }

  // Surfaces compatible with the display window (or the screen without one).
  WindowDc reference(display_window_);
  // For example, 1920x1080 over existing 1920x1080 surfaces skips creation, while 20000x100 fails
  // the kMaxFrameSide check and leaves no surfaces.
  bool ok = bitmap_description_ &&
            (same_size || (width > 0 && height > 0 && width <= kMaxFrameSide &&
                           height <= kMaxFrameSide &&
                           composition_.Create(reference.get(), width, height) &&
                           display_.Create(reference.get(), width, height)));
  if (ok) {
    frame_width_ = width;
    frame_height_ = height;
  } else {
    composition_.Release();
    display_.Release();
    frame_width_ = frame_height_ = 0;
  }
  // The bars are refitted on failure too, with both sizes at zero.
  if (display_window_) FitScrollBars();
  return composition_.pixels();
}

PixelPicture* Attendee::DisplayPixels() {
  // GDI may still hold drawing on the surface back; its bits are written directly next.
  GdiFlush();
  return display_.pixels();
}

bool Attendee::UseCursor(uint32_t id, FramePoint* hot_spot) {
  // A miss also clears remote_cursor_, so Show draws no stale shape.
  remote_cursor_ = cursor_cache_.Find(id);
  if (!remote_cursor_) return false;
  *hot_spot = HotSpotOf(remote_cursor_);
  return true;
}

bool Attendee::AddCursor(uint32_t id, FramePoint hot_spot, const DibImage& mask,
                         const DibImage* colour, FramePoint* made_hot_spot) {
  // Clearing first means every failure below leaves no remote cursor.
  remote_cursor_ = nullptr;
  // A cursor can only be made after a key frame has built the description.
  if (!bitmap_description_) return false;
  WindowDc reference(display_window_);
  OwnedMemoryDc memory(CreateCompatibleDC(reference.get()));
  OwnedBitmap bitmaps[2];
  const DibImage* parts[2] = {&mask, colour};
  BitmapDescription& d = *bitmap_description_;
  // Index 0 is the mask and index 1 the optional colour image; with no colour image hbmColor stays
  // null and a monochrome cursor is made from the mask alone.
  for (int i = 0; i < 2; ++i) {
    if (!parts[i]) continue;
    const DibImage& part = *parts[i];
    d.header.biBitCount = WORD(part.bits_per_pixel);
    d.header.biWidth = part.width;
    d.header.biHeight = part.height;
    d.header.biSizeImage = 0;
    // All 256 entries are rewritten for each part; a part without a palette gets all zeros.
    for (int c = 0; c < 256; ++c) {
      const uint32_t rgb = part.palette ? part.palette[c] : 0;
      d.colors[c] = RGBQUAD{BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
    }
    // The compatible bitmap takes the reference DC's format, and SetDIBitsToDevice converts the
    // DIB into it through the description's palette.
    bitmaps[i].reset(CreateCompatibleBitmap(reference.get(), part.width, part.height));
    if (!bitmaps[i]) return false;
    // The bitmap is selected only for this copy and deselected at the end of each pass, before the
    // icon is built from it.
    SelectedObject selected(memory.get(), bitmaps[i].get());
    SetDIBitsToDevice(memory.get(), 0, 0, part.width, part.height, 0, 0, 0, part.height,
                      part.pixels, d.info(), DIB_RGB_COLORS);
  }
  ICONINFO info = {};
  info.fIcon = FALSE;
  info.xHotspot = DWORD(hot_spot.x);
  info.yHotspot = DWORD(hot_spot.y);
  info.hbmMask = bitmaps[0].get();
  info.hbmColor = bitmaps[1].get();
  // CreateIconIndirect copies the bitmaps, so bitmaps[] can delete its own on return; the cache
  // takes ownership of the cursor.
  HCURSOR added = cursor_cache_.Add(id, OwnedIcon(CreateIconIndirect(&info)));
  if (!added) return false;
  remote_cursor_ = added;
  *made_hot_spot = HotSpotOf(added);
  return true;
}

FramePoint Attendee::HotSpotOf(HCURSOR cursor) {
  ICONINFO info;
  if (!GetIconInfo(cursor, &info)) return FramePoint();
  // GetIconInfo hands out copies of the bitmaps.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return FramePoint{LONG(info.xHotspot), LONG(info.yHotspot)};
}

void Attendee::Show(const FrameUpdate& update) {
  // With no display surface there has been no frame, so there is nothing to show.
  if (!display_.dc()) return;
  if (update.changed)
    for (const ScreenRect& r : *update.changed)
      BitBlt(display_.dc(), r.left, r.top, r.right - r.left, r.bottom - r.top, composition_.dc(),
             r.left, r.top, SRCCOPY);
  // The cursor is drawn after the copy so that the copy does not paint over it.
  if (update.draw_cursor && remote_cursor_)
    DrawIconEx(display_.dc(), update.cursor_corner.x, update.cursor_corner.y, remote_cursor_, 0,
               0, 0, nullptr, DI_NORMAL | DI_COMPAT);
  WindowDc window(display_window_);
  // For example, an offset of (100, -40) puts a frame rectangle at left 300, top 0 at window point
  // (200, 40).
  const POINT offset = ScreenOffset();
  // Masks go on the display surface and straight onto the window, like the update.
  const struct {
    const ScreenRegion* region;
    HBRUSH brush;
  } masks[] = {{update.unshared, unshared_brush_.get()}, {update.hidden, hidden_brush_.get()}};
  for (const auto& mask : masks) {
    if (!mask.region) continue;
    for (const ScreenRect& r : *mask.region) {
      RECT on_display = {r.left, r.top, r.right, r.bottom};
      FillRect(display_.dc(), &on_display, mask.brush);
      if (!display_window_) continue;
      RECT on_window = {r.left - offset.x, r.top - offset.y, r.right - offset.x,
                        r.bottom - offset.y};
      FillRect(window.get(), &on_window, mask.brush);
    }
  }
  // Only the present region is copied to the window; the masks were already drawn on it above.
  if (!display_window_ || !update.present) return;
  for (const ScreenRect& r : *update.present)
    BitBlt(window.get(), r.left - offset.x, r.top - offset.y, r.right - r.left, r.bottom - r.top,
           display_.dc(), r.left, r.top, SRCCOPY);
}

}  // namespace panecast
