// The annotation tool window: a small topmost window with an annotate button and a close
// button, both drawn from picture files, that drags like a caption.
#include "remote/annotate_session.h"

namespace panecast {

namespace {

constexpr int kAnnotateButtonId = 0x1E08;
constexpr int kCloseButtonId = 0x1E00;

struct PictureFile {
  AnnotatePicture picture;
  const wchar_t* path;
};
constexpr PictureFile kPictureFiles[] = {
    {kAnnotateNormal, L"annotate\\ant_nor.bmp"}, {kAnnotatePressed, L"annotate\\ant_foc.bmp"},
    {kCloseNormal, L"annotate\\close_nor.bmp"},  {kClosePressed, L"annotate\\close_foc.bmp"},
    {kToolBackground, L"annotate\\ant_bk.bmp"},
};

void CreateButton(HWND tool, int id, int x, int y, int size) {
  CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, y, size, size, tool,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void LoadPictures() {
  // A file that cannot be loaded leaves its picture empty; it is then not drawn.
  for (const PictureFile& f : kPictureFiles)
    Annotate().pictures[f.picture].reset(static_cast<HBITMAP>(LoadImageW(
        nullptr, f.path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_LOADMAP3DCOLORS)));
}

// Copies a picture to `dc` at (x, y), from the picture's top-left corner.
void DrawPicture(HDC dc, AnnotatePicture picture, int x, int y) {
  HBITMAP bitmap = Annotate().pictures[picture].get();
  if (!bitmap) return;
  BITMAP size;
  if (!GetObjectW(bitmap, sizeof(size), &size)) return;
  OwnedMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  SelectedObject selected(source.get(), bitmap);
  BitBlt(dc, x, y, size.bmWidth, size.bmHeight, source.get(), 0, 0, SRCCOPY);
}

void PaintBackground(HWND tool) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tool, &ps);
  DrawPicture(dc, kToolBackground, ps.rcPaint.left, ps.rcPaint.top);
  EndPaint(tool, &ps);
}

void DrawButton(const DRAWITEMSTRUCT& item) {
  bool pressed = (item.itemState & ODS_SELECTED) != 0;
  AnnotatePicture picture;
  if (item.CtlID == kAnnotateButtonId)
    picture = pressed ? kAnnotatePressed : kAnnotateNormal;
  else if (item.CtlID == kCloseButtonId)
    picture = pressed ? kClosePressed : kCloseNormal;
  else
    return;
  DrawPicture(item.hDC, picture, item.rcItem.left, item.rcItem.top);
}

void OnCommand(HWND tool, int id) {
  if (id == kAnnotateButtonId && !Annotate().overlay) {
    CreateAnnotateOverlay();
    ShowWindow(tool, SW_HIDE);
  } else if (id == kCloseButtonId) {
    DestroyWindow(tool);
  }
}

}  // namespace

LRESULT CALLBACK AnnotateToolProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  AnnotateSession& s = Annotate();
  switch (message) {
    case WM_CREATE:
      CreateButton(window, kAnnotateButtonId, 4, 12, 27);
      CreateButton(window, kCloseButtonId, 25, 2, 8);
      s.tool = window;
      LoadPictures();
      return 0;
    case WM_DESTROY:
      // Forgotten first, so that the closing overlay does not show it again.
      s.tool = nullptr;
      if (s.overlay) DestroyWindow(s.overlay);
      for (OwnedBitmap& picture : s.pictures) picture.reset();
      return 0;
    case WM_PAINT:
      PaintBackground(window);
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return 0;
    case WM_NCHITTEST:
      return HTCAPTION;
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wparam));
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND CreateAnnotateTool() {
  HWND owner = AnnotateOwner();
  if (!owner) return nullptr;
  constexpr int kRightInset = 80, kTop = 50, kWidth = 35, kHeight = 42;
  HWND tool = CreateWindowExW(0, kAnnotateToolClass, L"", WS_POPUP,
                              GetSystemMetrics(SM_CXSCREEN) - kRightInset, kTop, kWidth, kHeight,
                              owner, nullptr, nullptr, nullptr);
  if (!tool) return nullptr;
  SetWindowPos(tool, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(tool, SW_SHOW);
  return tool;
}

}  // namespace panecast
