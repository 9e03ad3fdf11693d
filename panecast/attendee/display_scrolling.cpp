// Scrolling the display window over the frame: where the frame sits in the window, the
// scroll bars' ranges, scroll requests per bar and the mouse wheel.
#include "attendee/attendee.h"

namespace panecast {

namespace {

constexpr int kLineStep = 5;

// Process-wide, as the window procedure is: 120 / wheel-scroll lines, 0 until known.
int g_wheel_unit = 0;
int g_wheel_accumulator = 0;

int ScrollPosition(HWND window, int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

void SetScrollRange(HWND window, int bar, int maximum, int page) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = maximum;
  info.nPage = UINT(page);
  SetScrollInfo(window, bar, &info, TRUE);
}

// The frame's centring offset along one axis: half the spare room of a larger window.
int CentringOffset(int client, int frame) { return client > frame ? (client - frame) / 2 : 0; }

}  // namespace

POINT Attendee::ScreenOffset() const {
  RECT client = {};
  GetClientRect(display_window_, &client);
  return {ScrollPosition(display_window_, SB_HORZ) - CentringOffset(client.right, frame_width_),
          ScrollPosition(display_window_, SB_VERT) - CentringOffset(client.bottom, frame_height_)};
}

void Attendee::FitScrollBars() {
  RECT client = {};
  GetClientRect(display_window_, &client);
  FitScrollBars(client.bottom);
}

void Attendee::FitScrollBars(int vertical_page) {
  HWND window = display_window_;
  RECT client = {};
  GetClientRect(window, &client);
  // The room the window would have without its scroll bars.
  LONG style = GetWindowLongW(window, GWL_STYLE);
  int room_width = client.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int room_height = client.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  if (room_height < frame_height_ || room_width < frame_width_) {
    // Both bars together: showing one takes room from the other axis.
    SetScrollRange(window, SB_VERT, frame_height_ - 1, vertical_page);
    GetClientRect(window, &client);
    SetScrollRange(window, SB_HORZ, frame_width_ - 1, client.right);
  } else {
    SetScrollRange(window, SB_VERT, 0, 0);
    SetScrollRange(window, SB_HORZ, 0, 0);
  }
}

void Attendee::Scroll(HWND window, int bar, int request) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(window, bar, &info)) info = SCROLLINFO{};
  const bool vertical = bar == SB_VERT;
  const int page = int(info.nPage);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      if (page) position -= kLineStep;
      break;
    case SB_LINEDOWN:
      if (page) position += kLineStep;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBPOSITION:
      if (!vertical) position = info.nTrackPos;
      break;
    case SB_THUMBTRACK:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      if (vertical) position = info.nMin;
      break;
    case SB_BOTTOM:
      if (vertical) position = info.nMax;
      break;
    default:
      break;
  }
  SCROLLINFO set = {};
  set.cbSize = sizeof(set);
  set.fMask = SIF_POS;
  set.nPos = position;
  SetScrollInfo(window, bar, &set, TRUE);
  const int now = ScrollPosition(window, bar);
  if (now == info.nPos) return;
  if (vertical)
    ScrollWindow(window, 0, info.nPos - now, nullptr, nullptr);
  else
    ScrollWindow(window, info.nPos - now, 0, nullptr, nullptr);
  UpdateWindow(window);
}

void Attendee::ReadWheelUnit() {
  UINT lines = 0;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 0;
  // Unsigned: "one screen per notch" reads as 0xFFFFFFFF and must not give a negative
  // unit, which would never leave the accumulator loops.
  g_wheel_unit = lines ? int(120u / lines) : 0;
}

bool Attendee::WheelScrolls(HWND window, int16_t delta) {
  if (g_wheel_unit == 0) {
    ReadWheelUnit();
    return true;
  }
  g_wheel_accumulator += delta;
  while (g_wheel_accumulator >= g_wheel_unit) {
    SendMessageW(window, WM_VSCROLL, SB_LINEUP, 0);
    g_wheel_accumulator -= g_wheel_unit;
  }
  while (g_wheel_accumulator <= -g_wheel_unit) {
    SendMessageW(window, WM_VSCROLL, SB_LINEDOWN, 0);
    g_wheel_accumulator += g_wheel_unit;
  }
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  return GetScrollInfo(window, SB_VERT, &info) && info.nMax != info.nMin && info.nPage != 0;
}

}  // namespace panecast
