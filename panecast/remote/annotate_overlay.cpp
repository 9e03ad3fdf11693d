// The annotation overlay: a transparent, topmost window over the whole screen on which
// dragging the left button draws green highlighter strokes straight onto what lies
// beneath. Strokes are kept nowhere: they are only pixels on the screen.
#include "remote/annotate_session.h"

namespace panecast {

namespace {

constexpr int kStrokeWidth = 6;
constexpr COLORREF kStrokeColour = 0x00FF00;

// The mask pen keeps only the green of each pixel under the stroke: white turns green,
// black stays black, like a highlighter.
void DrawStroke(HWND overlay, POINT from, POINT to) {
  ScreenToClient(overlay, &from);
  ScreenToClient(overlay, &to);
  WindowDc dc(overlay);
  if (!dc.get()) return;
  OwnedPen pen(CreatePen(PS_SOLID, kStrokeWidth, kStrokeColour));
  SelectedObject selected(dc.get(), pen.get());
  int previous_mix = SetROP2(dc.get(), R2_MASKPEN);
  MoveToEx(dc.get(), from.x, from.y, nullptr);
  LineTo(dc.get(), to.x, to.y);
  SetROP2(dc.get(), previous_mix);
}

void OnMouseMove(HWND overlay) {
  AnnotateSession& s = Annotate();
  POINT here;
  if (!s.drawing || !GetCursorPos(&here)) return;
  if (here.x == s.last_point.x && here.y == s.last_point.y) return;
  DrawStroke(overlay, s.last_point, here);
  s.last_point = here;
}

}  // namespace

LRESULT CALLBACK AnnotateOverlayProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  AnnotateSession& s = Annotate();
  switch (message) {
    case WM_CREATE:
      s.overlay = window;
      return 0;
    case WM_DESTROY:
      if (s.tool) ShowWindow(s.tool, SW_SHOW);
      s.overlay = nullptr;
      s.drawing = false;
      return 0;
    case WM_PAINT: {
      // Nothing to draw: the overlay shows what lies beneath it.
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_LBUTTONDOWN:
      s.drawing = GetCursorPos(&s.last_point) != FALSE;
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window);
      return 0;
    case WM_LBUTTONUP:
      s.drawing = false;
      return 0;
    case WM_RBUTTONUP:
    case WM_KEYDOWN:
      DestroyWindow(window);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void CreateAnnotateOverlay() {
  HWND owner = AnnotateOwner();
  if (!owner) return;
  HWND overlay = CreateWindowExW(WS_EX_TRANSPARENT, kAnnotateOverlayClass, L"", WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 owner, nullptr, nullptr, nullptr);
  if (!overlay) return;
  SetWindowPos(overlay, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(overlay, SW_SHOW);
}

}  // namespace panecast
