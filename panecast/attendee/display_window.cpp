// The display window's subclassed procedure: painting, cursor, and the routing of every
// message to scrolling, the wheel or remote control before the window's own procedure.
#include <windowsx.h>

#include "attendee/attendee.h"

namespace panecast {

namespace {

class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_;
  HDC dc_;
};

void FillBlack(HDC dc, int left, int top, int right, int bottom) {
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

LRESULT CALLBACK Attendee::DisplayWindowProc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  auto* self = static_cast<Attendee*>(GetPropW(window, kWindowProperty));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  // Taken now: the client's command callback may destroy the attendee or move it to
  // another window, and this window's own procedure must still get the message.
  WNDPROC previous = self->previous_proc_;
  if (self->Handle(window, message, wparam, lparam)) return TRUE;
  return previous ? CallWindowProcW(previous, window, message, wparam, lparam)
                  : DefWindowProcW(window, message, wparam, lparam);
}

bool Attendee::Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      FitScrollBars(HIWORD(lparam));
      InvalidateRect(window, nullptr, FALSE);
      return false;
    case WM_PAINT:
      Paint(window);
      return false;
    case WM_CLOSE:
      // The attendee lets go of a closing window; the window's own procedure still
      // decides what closing means.
      RestoreWindowProc();
      return false;
    case WM_SETTINGCHANGE:
      ReadWheelUnit();
      return false;
    case WM_SETCURSOR:
      return SetCursorOverWindow(lparam);
    case WM_HSCROLL:
      Scroll(window, SB_HORZ, LOWORD(wparam));
      return false;
    case WM_VSCROLL:
      Scroll(window, SB_VERT, LOWORD(wparam));
      return false;
    case WM_MOUSEWHEEL: {
      int16_t delta = GET_WHEEL_DELTA_WPARAM(wparam);
      if (WheelScrolls(window, delta)) return false;
      // The wheel carries screen coordinates; commands carry client ones.
      POINT at = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(window, &at);
      SetFocus(window);
      SendMouseCommand(message, at, delta);
      return false;
    }
    case WM_MOUSEMOVE:
      SendMouseCommand(message, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, 0);
      return false;
    case WM_KEYDOWN:
    case WM_KEYUP:
      SendKeyCommand(message, wparam);
      return false;
    default:
      if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) {
        SetFocus(window);
        SendMouseCommand(message, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, 0);
      }
      return false;
  }
}

void Attendee::Paint(HWND window) {
  PaintScope paint(window);
  const RECT& area = paint.area();
  if (!display_.dc()) {
    OwnedBrush fill(CreateSolidBrush(kNoFrameColour));
    FillRect(paint.dc(), &area, fill.get());
    return;
  }
  POINT offset = ScreenOffset();
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  int source_x = area.left + offset.x;
  int source_y = area.top + offset.y;
  BitBlt(paint.dc(), area.left, area.top, width, height, display_.dc(), source_x, source_y,
         SRCCOPY);
  // Whatever the frame does not cover is black; the frame's edges in window coordinates:
  int frame_left = -offset.x, frame_top = -offset.y;
  int frame_right = frame_width_ - offset.x, frame_bottom = frame_height_ - offset.y;
  if (source_x < 0) FillBlack(paint.dc(), area.left, area.top, frame_left, area.bottom);
  if (source_y < 0) FillBlack(paint.dc(), area.left, area.top, area.right, frame_top);
  if (source_x + width > frame_width_)
    FillBlack(paint.dc(), frame_right, area.top, area.right, area.bottom);
  if (source_y + height > frame_height_)
    FillBlack(paint.dc(), area.left, frame_bottom, area.right, area.bottom);
}

bool Attendee::SetCursorOverWindow(LPARAM lparam) {
  if (LOWORD(lparam) != HTCLIENT || !grant_.IdsMatch()) return false;
  if (grant_.state() == RC_CONTROL && remote_cursor_) {
    SetCursor(remote_cursor_);
    return true;
  }
  if (grant_.state() != RC_POINTER) return false;
  // Without the cursor files the window keeps whatever cursor it has.
  if (HIWORD(lparam) == WM_LBUTTONDOWN && pressed_pointer_cursor_)
    SetCursor(pressed_pointer_cursor_.get());
  else if (pointer_cursor_)
    SetCursor(pointer_cursor_.get());
  return true;
}

}  // namespace panecast
