/*
 * Shows a bitmap resource in a modeless dialog. At WM_INITDIALOG the bitmap is loaded into a heap
 * GdiObject kept in DWLP_USER, and the window is sized so its client area matches the picture and
 * placed over the owner or the work area. WM_ERASEBKGND copies the picture into the window, and
 * WM_DESTROY clears DWLP_USER and deletes the GdiObject.
 */
#include "wizard/splash_window.h"

#include "system/win_handles.h"
#include "wizard/wizard_ids.h"

namespace installer {
namespace {

// Where a window of `size` goes: centred on `over`, then pushed inside `work_area`.
POINT CentredInside(const RECT& over, SIZE size, const RECT& work_area) {
  // Example: `over` spanning x 0..1000 and a width of 400 gives x 300. Right and bottom are
  // clamped before left and top, so a window larger than the work area keeps its left and top
  // edges inside it.
  POINT at = {over.left + (over.right - over.left - size.cx) / 2,
              over.top + (over.bottom - over.top - size.cy) / 2};
  // Example: work area right edge 800, x 500, width 400 gives x 400.
  if (at.x + size.cx > work_area.right) at.x = work_area.right - size.cx;
  if (at.y + size.cy > work_area.bottom) at.y = work_area.bottom - size.cy;
  if (at.x < work_area.left) at.x = work_area.left;
  if (at.y < work_area.top) at.y = work_area.top;
  return at;
}

// Sizes the window so that its client area is the picture, and places it.
void FitToPicture(HWND splash, HBITMAP picture) {
  BITMAP info = {};
  // If the bitmap's size cannot be read, the window keeps the template's size and position.
  if (!GetObjectA(picture, sizeof info, &info)) return;
  RECT frame = {0, 0, info.bmWidth, info.bmHeight};
  // Grows the picture rectangle by the window's frame and caption, using its styles and no menu.
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongA(splash, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongA(splash, GWL_EXSTYLE)));
  const SIZE size = {frame.right - frame.left, frame.bottom - frame.top};
  RECT work_area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work_area, 0);
  RECT over = work_area;
  const HWND owner = GetWindow(splash, GW_OWNER);
  // A hidden or minimized owner gives no useful place, so the splash is centred on the work area
  // instead.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  const POINT at = CentredInside(over, size, work_area);
  SetWindowPos(splash, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintPicture(HWND splash, HDC target, HBITMAP picture) {
  RECT client;
  GetClientRect(splash, &client);
  const HDC source = CreateCompatibleDC(target);
  const HGDIOBJ old = SelectObject(source, picture);
  // Copies a client-sized area from the picture's origin; after FitToPicture the two are the same
  // size.
  BitBlt(target, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

INT_PTR CALLBACK SplashProc(HWND splash, UINT message, WPARAM wparam, LPARAM) {
  // Read before every message; it is null until WM_INITDIALOG stores it and again after
  // WM_DESTROY.
  auto* picture = reinterpret_cast<GdiObject*>(GetWindowLongPtrA(splash, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      picture = new GdiObject(LoadImageA(GetModuleHandleA(nullptr),
                                         MAKEINTRESOURCEA(kSplashBitmap), IMAGE_BITMAP, 0, 0,
                                         LR_CREATEDIBSECTION));
      SetWindowLongPtrA(splash, DWLP_USER, reinterpret_cast<LONG_PTR>(picture));
      // A failed load still stores an empty GdiObject; the erase handler then returns FALSE and
      // the default background is drawn.
      if (*picture) FitToPicture(splash, static_cast<HBITMAP>(picture->get()));
      return TRUE;
    }
    case WM_ERASEBKGND:
      if (!picture || !*picture) return FALSE;
      PaintPicture(splash, reinterpret_cast<HDC>(wparam), static_cast<HBITMAP>(picture->get()));
      SetWindowLongPtrA(splash, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_DESTROY:
      SetWindowLongPtrA(splash, DWLP_USER, 0);
      delete picture;  // frees the picture with the window
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// UpdateWindow paints the splash at once instead of waiting for a WM_PAINT from the message queue;
// null is returned unchanged when the dialog cannot be created.
HWND create_splash_window(HWND owner) {
  const HWND splash = CreateDialogParamA(GetModuleHandleA(nullptr),
                                         MAKEINTRESOURCEA(kSplashTemplate), owner, SplashProc, 0);
  if (splash) UpdateWindow(splash);
  return splash;
}

}  // namespace installer
